/*
 * Records drawing two ways at once: each call is drawn onto a Cairo recording surface and also
 * appended as a MetaRecord, both held in a MetaFile that Create makes and Close hands to the
 * caller as the handle. Text is measured on the attribute context when SetAttribDC gave one, with
 * the current logical font selected only for that call; otherwise a 1x1 Cairo scratch context is
 * used. PlayMetaFile walks the records in order against another context, then puts back that
 * context's font, colours, background mode and character extra.
 */
#include "MetaFileDC.h"

#include <utility>

struct MetaFile {
    std::vector<MetaRecord> records;
    std::unique_ptr<CCairoDC> recording{std::make_unique<CCairoDC>(CCairoDC::Recording{})};
    // Each font selected into the recording surface lives here as long as the file does.
    std::vector<std::unique_ptr<CFont>> fonts;  // selected into the recording surface
};

namespace {

// The record of a state setter.
MetaRecord ValueRecord(MetaRecord::Kind kind, LONG value)
{
    MetaRecord r;
    r.kind = kind;
    r.value = value;
    return r;
}

}  // namespace

CMetaFileDC::CMetaFileDC() = default;

CMetaFileDC::~CMetaFileDC() = default;

BOOL CMetaFileDC::Create(LPCSTR fileName)
{
    // Only a memory metafile is made: any file name, or a second Create before Close, gives FALSE.
    if (m_open || fileName) return FALSE;
    m_file = std::make_unique<MetaFile>();
    m_open = true;
    return TRUE;
}

void CMetaFileDC::SetAttribDC(const CDC& dc)
{
    // Measuring selects a font into it and puts the previous one back: the
    // caller's context is left as it was.
    m_attrib = const_cast<CDC*>(&dc);
}

HMETAFILE CMetaFileDC::Close()
{
    if (!m_open) return nullptr;
    m_open = false;
    // Ownership passes to the caller through the handle, which DeleteMetaFile frees. m_file is
    // null afterwards, so every use of it is gated on m_open.
    return m_file.release();
}

void CMetaFileDC::Keep(MetaRecord record)
{
    // Calls made while no metafile is open still act on the base context but leave no record.
    if (m_open) m_file->records.push_back(std::move(record));
}

template <typename F>
auto CMetaFileDC::OnAttrib(F f)
{
    CFont font;
    font.CreateFontIndirect(&SelectedLogFont());
    // A fresh font built from the selected logical font is selected for this call only. When the
    // attribute context had no previous font, nothing is put back.
    CFont* previous = m_attrib->SelectObject(&font);
    auto result = f(*m_attrib);
    if (previous) m_attrib->SelectObject(previous);
    return result;
}

CFont* CMetaFileDC::SelectObject(CFont* font)
{
    CFont* previous = CDC::SelectObject(font);
    // When the base selection fails, nothing is recorded and null is returned.
    if (!previous) return nullptr;
    MetaRecord r;
    r.kind = MetaRecord::SelectFont;
    r.lf = font->GetLogFontRef();
    if (m_open) {
        // The recording surface gets its own copy, so the caller may free font after this returns.
        auto kept = std::make_unique<CFont>();
        kept->CreateFontIndirect(&r.lf);
        m_file->recording->SelectObject(kept.get());
        m_file->fonts.push_back(std::move(kept));
    }
    Keep(std::move(r));
    return previous;
}

void CMetaFileDC::RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm)
{
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC* target = m_attrib;
    std::unique_ptr<CCairoDC> scratch;
    // Without an attribute context, the metrics come from a 1x1 Cairo context with the font
    // selected.
    if (!target) {
        scratch = std::make_unique<CCairoDC>(1, 1);
        target = scratch.get();
    }
    CFont* previous = target->SelectObject(&font);
    target->GetTextMetrics(&tm);
    if (previous) target->SelectObject(previous);
}

LONG CMetaFileDC::MeasureText(const std::u16string& text)
{
    SIZE size{};
    if (m_attrib) {
        OnAttrib([&](CDC& dc) {
            // The measure is taken with character extra 0 on the attribute context, and that
            // context's own extra is put back afterwards.
            const int previous = dc.SetTextCharacterExtra(0);
            BOOL ok = dc.GetTextExtentPoint32W(text.c_str(), static_cast<int>(text.size()), &size);
            dc.SetTextCharacterExtra(previous);
            return ok;
        });
    } else {
        CCairoDC scratch(1, 1);
        CFont font;
        font.CreateFontIndirect(&SelectedLogFont());
        scratch.SelectObject(&font);
        scratch.GetTextExtentPoint32W(text.c_str(), static_cast<int>(text.size()), &size);
    }
    return size.cx;
}

BOOL CMetaFileDC::GetTextMetrics(TEXTMETRIC* tm)
{
    if (!tm) return FALSE;
    if (m_attrib) return OnAttrib([&](CDC& dc) { return dc.GetTextMetrics(tm); });
    return CDC::GetTextMetrics(tm);
}

BOOL CMetaFileDC::GetTextExtentPoint32W(LPCWSTR text, int count, SIZE* size)
{
    if (!text || !size) return FALSE;
    if (m_attrib) {
        // This context's character extra is applied on the attribute context for the measure, and
        // the previous value is restored. The width therefore includes the spacing set here.
        const int extra = GetTextCharacterExtra();
        return OnAttrib([&](CDC& dc) {
            const int previous = dc.SetTextCharacterExtra(extra);
            BOOL ok = dc.GetTextExtentPoint32W(text, count, size);
            dc.SetTextCharacterExtra(previous);
            return ok;
        });
    }
    return CDC::GetTextExtentPoint32W(text, count, size);
}

BOOL CMetaFileDC::GetTextExtentPoint32A(LPCSTR text, int count, SIZE* size)
{
    if (!text || !size) return FALSE;
    const std::u16string wide = ToWide(text, count);
    return GetTextExtentPoint32W(wide.c_str(), static_cast<int>(wide.size()), size);
}

BOOL CMetaFileDC::TextOutA(int x, int y, LPCSTR text, int count)
{
    if (!text) return FALSE;
    const std::u16string wide = ToWide(text, count);
    return TextOutW(x, y, wide.c_str(), static_cast<int>(wide.size()));
}

BOOL CMetaFileDC::TextOutW(int x, int y, LPCWSTR text, int count)
{
    if (!text) return FALSE;
    // A negative count means the text runs to its terminating null; for example, count -1 with
    // "ab" records two characters.
    std::u16string wide = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
    if (m_open) m_file->recording->TextOutW(x, y, wide.c_str(), static_cast<int>(wide.size()));
    MetaRecord r;
    r.kind = MetaRecord::TextOut;
    // Playback reads only left and top; right and bottom just repeat them.
    r.rect = RECT{x, y, x, y};
    r.text = std::move(wide);
    Keep(std::move(r));
    return TRUE;
}

int CMetaFileDC::SetTextCharacterExtra(int extra)
{
    // The value is recorded whatever the base call returns; SetBkMode, by contrast, records only
    // after the base accepts.
    if (m_open) m_file->recording->SetTextCharacterExtra(extra);
    Keep(ValueRecord(MetaRecord::SetTextCharacterExtra, extra));
    return CDC::SetTextCharacterExtra(extra);
}

int CMetaFileDC::SetBkMode(int mode)
{
    int previous = CDC::SetBkMode(mode);
    // A zero return from the base means the mode was refused, and nothing is recorded then.
    if (previous == 0) return 0;
    if (m_open) m_file->recording->SetBkMode(mode);
    Keep(ValueRecord(MetaRecord::SetBkMode, mode));
    return previous;
}

COLORREF CMetaFileDC::SetBkColor(COLORREF color)
{
    if (m_open) m_file->recording->SetBkColor(color);
    Keep(ValueRecord(MetaRecord::SetBkColor, static_cast<LONG>(color)));
    return CDC::SetBkColor(color);
}

COLORREF CMetaFileDC::SetTextColor(COLORREF color)
{
    if (m_open) m_file->recording->SetTextColor(color);
    Keep(ValueRecord(MetaRecord::SetTextColor, static_cast<LONG>(color)));
    return CDC::SetTextColor(color);
}

BOOL CMetaFileDC::FillRect(const RECT* rect, COLORREF color)
{
    if (!rect) return FALSE;
    if (m_open) m_file->recording->FillRect(rect, color);
    MetaRecord r;
    r.kind = MetaRecord::FillRect;
    r.rect = *rect;
    r.value = static_cast<LONG>(color);
    Keep(std::move(r));
    return TRUE;
}

HMETAFILE CloseMetaFile(CMetaFileDC* dc) { return dc ? dc->Close() : nullptr; }

BOOL DeleteMetaFile(HMETAFILE metaFile)
{
    if (!metaFile) return FALSE;
    delete metaFile;
    return TRUE;
}

BOOL PlayMetaFile(CDC* dc, HMETAFILE metaFile)
{
    if (!dc || !metaFile) return FALSE;
    // The fonts created here stay alive until this function returns, which is after the original
    // font is reselected below.
    std::vector<std::unique_ptr<CFont>> fonts;
    CFont* original = nullptr;
    const COLORREF text = dc->GetTextColor();
    const COLORREF background = dc->GetBkColor();
    const int mode = dc->GetBkMode();
    const int extra = dc->GetTextCharacterExtra();
    for (const MetaRecord& r : metaFile->records) {
        switch (r.kind) {
        case MetaRecord::SelectFont: {
            auto font = std::make_unique<CFont>();
            font->CreateFontIndirect(&r.lf);
            CFont* previous = dc->SelectObject(font.get());
            // Only the first selection returns the context's own font; later selections return
            // fonts made in this loop.
            if (!original) original = previous;
            fonts.push_back(std::move(font));
            break;
        }
        case MetaRecord::SetTextColor: dc->SetTextColor(static_cast<COLORREF>(r.value)); break;
        case MetaRecord::SetBkColor: dc->SetBkColor(static_cast<COLORREF>(r.value)); break;
        case MetaRecord::SetBkMode: dc->SetBkMode(r.value); break;
        case MetaRecord::SetTextCharacterExtra: dc->SetTextCharacterExtra(r.value); break;
        case MetaRecord::TextOut:
            dc->TextOutW(r.rect.left, r.rect.top, r.text.c_str(), static_cast<int>(r.text.size()));
            break;
        case MetaRecord::FillRect: dc->FillRect(&r.rect, static_cast<COLORREF>(r.value)); break;
        }
    }
    // The state read before the loop is put back whatever the records set.
    if (original) dc->SelectObject(original);
    dc->SetTextColor(text);
    dc->SetBkColor(background);
    dc->SetBkMode(mode);
    dc->SetTextCharacterExtra(extra);
    return TRUE;
}

const std::vector<MetaRecord>& GetMetaFileRecords(HMETAFILE metaFile)
{
    // A static empty vector lets a null handle still return a reference.
    static const std::vector<MetaRecord> none;
    return metaFile ? metaFile->records : none;
}
