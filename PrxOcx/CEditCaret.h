// The caret of an editor: its window's caret state, 2 pixels wide, placed
// with a vertical offset inside the line.
#pragma once

#include "GdiTypes.h"
#include "Types.h"

class CEditCaret {
public:
    static constexpr int WIDTH = 2;

    // Keeps the owner and the height; the caret exists, hidden.
    void Create(void* owner, LONG height);
    void Destroy();
    void Show() { m_Visible = true; }
    void Hide() { m_Visible = false; }
    // Moves it to pt (the offset added to y); the previous point, (-1, -1)
    // when not created.
    POINT SetPos(POINT pt);
    // Re-creates it with the height, kept visible if it was; the offset
    // becomes lineHeight - height.
    void SetHeight(LONG height, LONG lineHeight);
    void SetOffset(LONG offset) { m_Offset = offset; }

    bool IsCreated() const { return m_Created; }
    bool IsVisible() const { return m_Visible; }
    LONG GetHeight() const { return m_Height; }
    LONG GetOffset() const { return m_Offset; }
    POINT GetPos() const { return m_Pos; }

private:
    void* m_pOwner = nullptr;
    LONG m_Height = 0;
    LONG m_Offset = 0;
    POINT m_Pos{0, 0};
    bool m_Visible = false;
    bool m_Created = false;
};
