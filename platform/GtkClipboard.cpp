/*
 * Serves the process's clipboard through GTK's CLIPBOARD selection. SetContent copies the entries
 * into a Content that GTK keeps as user data; GTK asks GetEntry for bytes on demand and calls
 * ClearContent when the offer ends, and m_owned points at that Content while it lives. Reads
 * answer from m_owned while this process owns the clipboard and otherwise ask the owner. One
 * fetched result is kept, tagged with the owner-change serial, so the GetData that follows
 * GetDataSize need not ask twice. Every GTK call runs through RunOnGtkThread.
 */
#include "GtkClipboard.h"

#include <gtk/gtk.h>

#include "ClipboardTargets.h"
#include "GtkThread.h"

// An offer as GTK holds it. owner is nulled when the CGtkClipboard goes first, so later GTK calls
// cannot reach it.
struct CGtkClipboard::Content {
    CGtkClipboard* owner;
    std::vector<std::pair<UINT, std::vector<BYTE>>> entries;
};

namespace {

// Target info: the entry's index times two, plus one for text/html.
constexpr guint kHtmlBit = 1;
const char kHtmlFormat[] = "HTML Format";

GtkClipboard* Clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void GetEntry(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data)
{
    const auto* content = static_cast<const CGtkClipboard::Content*>(data);
    // info is the entry index shifted left once, plus kHtmlBit; info 7 is entry 3 asked for as
    // text/html. An index past the entries gets no answer.
    const size_t index = info >> 1;
    if (index >= content->entries.size()) return;
    const auto& entry = content->entries[index];
    std::vector<BYTE> bytes;
    if (info & kHtmlBit) {
        std::string fragment;
        if (!ClipboardHtmlFragment(entry.second.data(), entry.second.size(), fragment)) return;
        bytes.assign(fragment.begin(), fragment.end());
    } else {
        bytes = ClipboardBytesForTarget(entry.first, entry.second.data(), entry.second.size());
    }
    // gtk_selection_data_set takes a gint length, so data over G_MAXINT bytes is not offered.
    if (bytes.size() > size_t(G_MAXINT)) return;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, bytes.data(), gint(bytes.size()));
}

}  // namespace

void CGtkClipboard::ClearContent(GtkClipboard*, void* data)
{
    auto* content = static_cast<Content*>(data);
    // m_owned is reset only if it still points at this Content, so the end of an older offer
    // cannot erase a newer one.
    if (content->owner && content->owner->m_owned == content) content->owner->m_owned = nullptr;
    delete content;
}

// Every owner change, this process's own included, moves the serial and so invalidates the cached
// fetch.
void CGtkClipboard::OwnerChanged(GtkClipboard*, void*, CGtkClipboard* self) { ++self->m_serial; }

CGtkClipboard::CGtkClipboard()
{
    RunOnGtkThread([&] {
        m_ownerHandler = g_signal_connect(Clipboard(), "owner-change", G_CALLBACK(OwnerChanged), this);
    });
    m_before = SetClipboardBackend(this);
}

CGtkClipboard::~CGtkClipboard()
{
    // The earlier backend goes back first, so no new clipboard call reaches this object while it
    // is torn down.
    SetClipboardBackend(m_before);
    RunOnGtkThread([&] {
        g_signal_handler_disconnect(Clipboard(), m_ownerHandler);
        if (m_owned) gtk_clipboard_clear(Clipboard());
        // Data still held by GTK (never when cleared above) keeps no way back here.
        if (m_owned) m_owned->owner = nullptr;
    });
}

bool CGtkClipboard::SetContent(const std::vector<std::pair<UINT, std::vector<BYTE>>>& content)
{
    bool ok = false;
    RunOnGtkThread([&] {
        m_cached.clear();
        m_cachedFormat = 0;
        auto* offered = new Content{this, {}};
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        for (const auto& entry : content) {
            const std::string target = ClipboardTargetOfFormat(entry.first);
            if (target.empty()) continue;
            const guint index = guint(offered->entries.size());
            offered->entries.push_back(entry);
            // Formats without a target are skipped, so indexes count only offered entries and
            // match the info GTK passes back.
            gtk_target_list_add(list, gdk_atom_intern(target.c_str(), FALSE), 0, index << 1);
            if (target == kHtmlFormat) gtk_target_list_add(list, gdk_atom_intern("text/html", FALSE), 0, (index << 1) | kHtmlBit);
        }
        gint count = 0;
        GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
        gtk_target_list_unref(list);
        // With nothing to offer the call still succeeds; offered never reached GTK, so it is
        // deleted here.
        if (count == 0) {
            // Nothing to offer: what this process offered goes.
            if (m_owned) gtk_clipboard_clear(Clipboard());
            delete offered;
            ok = true;
        } else if (gtk_clipboard_set_with_data(Clipboard(), targets, guint(count), GetEntry, ClearContent, offered)) {
            m_owned = offered;
            ok = true;
        } else {
            // On failure GTK did not take offered, so it is freed here; on success ClearContent
            // frees it later.
            delete offered;
        }
        gtk_target_table_free(targets, count);
    });
    return ok;
}

bool CGtkClipboard::Fetch(UINT format, std::vector<BYTE>& data)
{
    data.clear();
    if (m_owned) {
        for (const auto& entry : m_owned->entries)
            if (entry.first == format) {
                data = entry.second;
                return true;
            }
        return false;
    }
    // The cache answers only for the same format and the same owner serial as when GetDataSize
    // stored it.
    if (m_cachedFormat == format && m_cachedSerial == m_serial) {
        data = m_cached;
        return true;
    }
    const std::string target = ClipboardTargetOfFormat(format);
    if (target.empty()) return false;
    // Only a target the owner lists: some owners answer any target with their one text.
    const GdkAtom atom = gdk_atom_intern(target.c_str(), FALSE);
    GdkAtom* targets = nullptr;
    gint count = 0;
    // The wait_for calls block until the owner answers.
    if (!gtk_clipboard_wait_for_targets(Clipboard(), &targets, &count)) return false;
    bool listed = false;
    for (gint i = 0; i < count; ++i) listed = listed || targets[i] == atom;
    g_free(targets);
    if (!listed) return false;
    GtkSelectionData* selection = gtk_clipboard_wait_for_contents(Clipboard(), atom);
    if (!selection) return false;
    const gint length = gtk_selection_data_get_length(selection);
    const bool ok = length >= 0;
    if (ok) data = ClipboardBytesFromTarget(format, gtk_selection_data_get_data(selection), size_t(length));
    gtk_selection_data_free(selection);
    return ok;
}

bool CGtkClipboard::GetData(UINT format, std::vector<BYTE>& data)
{
    bool ok = false;
    RunOnGtkThread([&] {
        ok = Fetch(format, data);
        // Any read drops the cache, so the cache serves at most one GetData after a GetDataSize.
        m_cached.clear();
        m_cachedFormat = 0;
    });
    return ok;
}

long long CGtkClipboard::GetDataSize(UINT format)
{
    long long size = -1;
    RunOnGtkThread([&] {
        std::vector<BYTE> data;
        if (!Fetch(format, data)) return;
        size = static_cast<long long>(data.size());
        // This process's own data is read in place each time, so only another owner's data is
        // cached. A size of -1 means the format is unavailable.
        if (!m_owned) {
            m_cached = std::move(data);
            m_cachedFormat = format;
            m_cachedSerial = m_serial;
        }
    });
    return size;
}
