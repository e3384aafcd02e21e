// What a video window asks of the frame that holds it: where the frame is
// and whether it shows.
#pragma once

#include "GdiTypes.h"

class CVideoOwner {
public:
    virtual const RECT& GetWindowRect() const = 0;
    virtual bool IsWindowVisible() const = 0;

protected:
    ~CVideoOwner() = default;
};
