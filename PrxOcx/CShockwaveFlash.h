// The page's movie player (control 204): the members the page calls, over
// the player the page site made. Without a player every call fails.
#pragma once

#include <memory>

#include "IFlashMovie.h"

class CShockwaveFlash {
public:
    void Attach(std::unique_ptr<IFlashMovie> movie) { m_movie = std::move(movie); }
    void Detach() { m_movie.reset(); }
    bool HasWindow() const { return m_movie != nullptr; }
    IFlashMovie* GetMovie() const { return m_movie.get(); }

    void SetMovie(const CString& address) { if (m_movie) m_movie->PutMovie(address); }
    void Play() { if (m_movie) m_movie->Play(); }
    void SetScaleMode(LONG mode) { if (m_movie) m_movie->PutScaleMode(mode); }
    LONG FlashVersion() { return m_movie ? m_movie->FlashVersion() : 0; }
    void SetMenu(bool menu) { if (m_movie) m_movie->PutMenu(menu); }
    [[nodiscard]] bool SetVariable(const CString& name, const CString& value)
    {
        return m_movie && m_movie->SetVariable(name, value);
    }
    CString GetVariable(const CString& name) { return m_movie ? m_movie->GetVariable(name) : CString(); }
    void MoveWindow(const RECT& rect) { if (m_movie) m_movie->MoveWindow(rect); }
    void SendToBottom() { if (m_movie) m_movie->SendToBottom(); }

private:
    std::unique_ptr<IFlashMovie> m_movie;
};
