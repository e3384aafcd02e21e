// The movie player under the page: the members the page calls on it and its
// FSCommand event. Texts are UTF-8. The real one is a web page playing the
// movie; tests script one.
#pragma once

#include <functional>

#include "CString.h"
#include "GdiTypes.h"
#include "Types.h"

class IFlashMovie {
public:
    using FSCommandHandler = std::function<void(const CString& command, const CString& args)>;

    virtual ~IFlashMovie() = default;

    virtual void PutMovie(const CString& address) = 0;  // 102
    virtual void Play() = 0;                            // 112
    virtual void PutScaleMode(LONG mode) = 0;           // 120
    virtual LONG FlashVersion() = 0;                    // 132
    virtual void PutMenu(bool menu) = 0;                // 135
    // false: the call failed (the movie has no setter, or it did not answer).
    [[nodiscard]] virtual bool SetVariable(const CString& name, const CString& value) = 0;  // 151
    // "" when the movie has no getter or it did not answer.
    virtual CString GetVariable(const CString& name) = 0;  // 152

    // The player's window: placed in the page, and put below the boxes.
    virtual void MoveWindow(const RECT& rect) = 0;
    virtual void SendToBottom() = 0;

    // The event 150; set before the movie plays.
    virtual void SetFSCommandHandler(FSCommandHandler handler) = 0;
};
