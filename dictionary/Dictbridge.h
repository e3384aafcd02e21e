// Dictbridge: look-ups in a bilingual dictionary, entries drawn into a
// metafile or written as HTML. One session lives while the library is
// loaded; the host calls these eleven exports (by the names in
// DictbridgeExports when it loads the library by path).
#pragma once

#include "CDC.h"
#include "Export.h"
#include "CFont.h"
#include "CString.h"
#include "CStringArray.h"
#include "MetaFileDC.h"


VELMORA_EXPORT bool ChargerDico(const CString& path);
VELMORA_EXPORT bool ContexteVersNeutre(const CString& word, CStringArray*& forms);
VELMORA_EXPORT bool TypeDeMotEnContexte(const CString& word, CStringArray*& forms, CStringArray*& types);
VELMORA_EXPORT bool EstUnVerbe(const CString& word);
VELMORA_EXPORT void InitEnum();
VELMORA_EXPORT bool GetWordFromIndex(int index, char* buffer, int length);
VELMORA_EXPORT void PreparerPolice(const CFont& font);
VELMORA_EXPORT HMETAFILE Traduire(const CString& word, const CDC& dc, int width);
VELMORA_EXPORT void GetInfoMetafile(int* widest, int* height, int* lines, int* lineHeight);
VELMORA_EXPORT bool SetBalises(const CStringArray& open, const CStringArray& close);
VELMORA_EXPORT CString GetHTMLDefinition(const CString& word);

// The exported (decorated) names.
namespace DictbridgeExports {
constexpr const char* ChargerDico = "_Z11ChargerDicoRK7CString";
constexpr const char* ContexteVersNeutre = "_Z18ContexteVersNeutreRK7CStringRP12CStringArray";
constexpr const char* TypeDeMotEnContexte = "_Z19TypeDeMotEnContexteRK7CStringRP12CStringArrayS4_";
constexpr const char* EstUnVerbe = "_Z10EstUnVerbeRK7CString";
constexpr const char* InitEnum = "_Z8InitEnumv";
constexpr const char* GetWordFromIndex = "_Z16GetWordFromIndexiPci";
constexpr const char* PreparerPolice = "_Z14PreparerPoliceRK5CFont";
constexpr const char* Traduire = "_Z8TraduireRK7CStringRK3CDCi";
constexpr const char* GetInfoMetafile = "_Z15GetInfoMetafilePiS_S_S_";
constexpr const char* SetBalises = "_Z10SetBalisesRK12CStringArrayS1_";
constexpr const char* GetHTMLDefinition = "_Z17GetHTMLDefinitionRK7CString";
}  // namespace DictbridgeExports
