// Metafiles: a device context that keeps what is drawn into it, to be played
// back into any device context later. The drawing goes onto a Cairo recording
// surface and the calls are kept in order; text is measured on the attribute
// context when one is given (the device the picture is meant for).
#pragma once

#include "Export.h"

#include <memory>
#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CDC.h"

// One kept call: a font selection (its logical font), a state setter or a
// drawing call with its arguments in logical units.
struct VELMORA_EXPORT MetaRecord {
    enum Kind { SelectFont, SetTextColor, SetBkColor, SetBkMode, SetTextCharacterExtra, TextOut, FillRect };
    Kind kind = TextOut;
    LOGFONT lf{};       // SelectFont
    LONG value = 0;     // the setters' value
    RECT rect{};        // FillRect; TextOut: left and top
    std::u16string text;  // TextOut
};

struct MetaFile;
using HMETAFILE = MetaFile*;

class VELMORA_EXPORT CMetaFileDC : public CDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;

    // Starts a memory metafile (a file name is not supported: FALSE). FALSE
    // while one is open.
    BOOL Create(LPCSTR fileName = nullptr);
    // Text is measured on dc (its selected font is put back after each
    // measure); without one, on the recording surface.
    void SetAttribDC(const CDC& dc);
    void ReleaseAttribDC() { m_attrib = nullptr; }
    // Ends the metafile and hands it out (null when none was created); the
    // context can be created again.
    HMETAFILE Close();
    bool IsOpen() const { return m_open; }

    CFont* SelectObject(CFont* font) override;
    BOOL GetTextMetrics(TEXTMETRIC* tm) override;
    BOOL GetTextExtentPoint32A(LPCSTR text, int count, SIZE* size) override;
    BOOL GetTextExtentPoint32W(LPCWSTR text, int count, SIZE* size) override;
    BOOL TextOutA(int x, int y, LPCSTR text, int count) override;
    BOOL TextOutW(int x, int y, LPCWSTR text, int count) override;
    int SetTextCharacterExtra(int extra) override;
    int SetBkMode(int mode) override;
    COLORREF SetBkColor(COLORREF color) override;
    COLORREF SetTextColor(COLORREF color) override;
    BOOL FillRect(const RECT* rect, COLORREF color) override;

protected:
    void RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm) override;
    LONG MeasureText(const std::u16string& text) override;
    void PaintText(int, int, const std::u16string&, int, COLORREF) override {}
    void PaintRect(const RECT&, COLORREF) override {}
    SIZE GetDeviceSize() const override { return SIZE{0, 0}; }

private:
    void Keep(MetaRecord record);
    // Runs f with the selected logical font selected into the attribute DC.
    template <typename F> auto OnAttrib(F f);

    CDC* m_attrib = nullptr;
    bool m_open = false;
    std::unique_ptr<MetaFile> m_file;
};

// Ends the metafile of dc: CMetaFileDC::Close.
VELMORA_EXPORT HMETAFILE CloseMetaFile(CMetaFileDC* dc);
// Frees a metafile; FALSE for a null handle.
VELMORA_EXPORT BOOL DeleteMetaFile(HMETAFILE metaFile);
// Plays the kept calls into dc, which keeps its own state afterwards (its font,
// colours and modes are put back). FALSE for a null DC or handle.
VELMORA_EXPORT BOOL PlayMetaFile(CDC* dc, HMETAFILE metaFile);
// The kept calls of a metafile (empty for a null handle).
VELMORA_EXPORT const std::vector<MetaRecord>& GetMetaFileRecords(HMETAFILE metaFile);
