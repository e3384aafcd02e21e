// What the activation hook tells the page: the host application became
// active or inactive.
#pragma once

class CAppActivationSink {
public:
    virtual void OnAppActivate() = 0;
    virtual void OnAppDeactivate() = 0;

protected:
    ~CAppActivationSink() = default;
};
