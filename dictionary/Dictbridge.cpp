/*
 * Each exported function passes its arguments unchanged to one CDicoSession over a CDictdEngine,
 * so all exports share that session's state: the loaded dictionary, fonts, tags and last drawing.
 */
#include "Dictbridge.h"

#include "CDicoSession.h"
#include "CDictdEngine.h"

namespace {

// Made when the library is loaded, destroyed when it is unloaded.
CDicoSession g_session(std::make_unique<CDictdEngine>());

}  // namespace

// Every other export works on the dictionary this call loaded into the shared session.
bool ChargerDico(const CString& path) { return g_session.ChargerDico(path); }

bool ContexteVersNeutre(const CString& word, CStringArray*& forms) { return g_session.ContexteVersNeutre(word, forms); }

bool TypeDeMotEnContexte(const CString& word, CStringArray*& forms, CStringArray*& types)
{
    return g_session.TypeDeMotEnContexte(word, forms, types);
}

bool EstUnVerbe(const CString& word) { return g_session.EstUnVerbe(word); }

void InitEnum() { g_session.InitEnum(); }

// buffer and length go on unchecked; the session decides what a bad index or length does.
bool GetWordFromIndex(int index, char* buffer, int length) { return g_session.GetWordFromIndex(index, buffer, length); }

void PreparerPolice(const CFont& font) { g_session.PreparerPolice(font); }

// The returned metafile is the one GetInfoMetafile then describes.
HMETAFILE Traduire(const CString& word, const CDC& dc, int width) { return g_session.Traduire(word, dc, width); }

void GetInfoMetafile(int* widest, int* height, int* lines, int* lineHeight)
{
    g_session.GetInfoMetafile(widest, height, lines, lineHeight);
}

bool SetBalises(const CStringArray& open, const CStringArray& close) { return g_session.SetBalises(open, close); }

CString GetHTMLDefinition(const CString& word) { return g_session.GetHTMLDefinition(word); }
