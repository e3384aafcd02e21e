// Fuzzes the classification's table files: the first byte picks one of the
// five tables, the rest becomes that file in a private folder (no CRC entry,
// so nothing to check against), which the classification then loads and
// queries.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "CClassV6Impl.h"
#include "CNotifier.h"
#include "CShareFile.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT) override { return IDOK; }
};

const char* const kFiles[] = {"t_FamSem.set", "t_CatGram.set", "t_GrammarPoint_Category.set", "t_Verb_Tense.set",
                              "t_Expression_SyntacticFunction.set"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietNotifier notifier;
    static const bool once = [] {
        SetNotifier(&notifier);
        CShareFile::SetRetryParameters(0, 1);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const unsigned table = data[0] % 5;
    const std::string& folder = FuzzFolder("classfuzz");
    const std::string file = folder + "/" + kFiles[table];
    FuzzPut(file, data + 1, size - 1);

    CClassV6Impl c;
    c.SetFolder(UnmapPath(folder));
    bool (CClassV6Impl::*const loads[])(bool) = {
        &CClassV6Impl::SerializeSemanticFamilies, &CClassV6Impl::SerializeGramCategories,
        &CClassV6Impl::SerializeGrammarPointCategories, &CClassV6Impl::SerializeVerbTenses,
        &CClassV6Impl::SerializeSyntacticFunctions,
    };
    (c.*loads[table])(true);
    std::filesystem::remove(file);

    // The queries over whatever was read, with an id of the table read.
    CClassV6::CodeNameMap names;
    bool (CClassV6Impl::*const lists[])(CClassV6::CodeNameMap&) = {
        &CClassV6Impl::GetSemanticFamilies, &CClassV6Impl::GetGramCategories,
    };
    if (table < 2) (c.*lists[table])(names);
    else if (table == 2) c.GetGrammarPointCategories(names, 0);
    else if (table == 3) c.GetVerbTenses(names, 0);
    else c.GetSyntacticFunctions(names, 0);
    const DWORD id = names.empty() ? 0 : names.begin()->first;
    for (BYTE language = 0; language < 12; ++language) (void)c.GetGramCategoryName(language, id);
    (void)c.GetGramCategoryValue(id);
    (void)c.GetSemanticFamilyValue(id);
    (void)c.GetSyntacticFunctionValue(static_cast<WORD>(id));
    (void)c.GetVerbTenseValue(id);
    (void)c.GetGrammarPointCategoryValue(id);
    CClassV6::NameCodeMap byName;
    c.GetGramCategoriesByName(0, byName);
    return 0;
}
