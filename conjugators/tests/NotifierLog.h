// A notifier that keeps the texts of the message boxes shown while it is
// installed.
#pragma once

#include <string>
#include <vector>

#include "CNotifier.h"

class NotifierLog : public CNotifier {
public:
    NotifierLog() { SetNotifier(this); }
    ~NotifierLog() override { SetNotifier(nullptr); }
    int MessageBox(const char* text, const char*, UINT type) override
    {
        texts.push_back(text);
        types.push_back(type);
        return IDOK;
    }
    std::vector<std::string> texts;
    std::vector<UINT> types;
};
