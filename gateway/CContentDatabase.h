// The database of a discipline or package folder, Content.mdb: the wrapper
// with its tables. Rows are read by the package readers through the
// recordset accessors; ExchangeRecord copies nothing.
//
// The tables, created by the package export with the texts below (the layer
// rewrites them for its engine); the readers address the columns by name,
// the writer inserts rows positionally in this column order.
#pragma once

#include "CAdoDatabase.h"
#include "Types.h"

class CContentDatabase : public CAdoDatabase {
public:
    // "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={<folder>Content.mdb}".
    static constexpr const char* DRIVER = "Microsoft Access Driver (*.mdb)";
    static constexpr const char* FILE_NAME = "Content.mdb";

    static constexpr const WCHAR* t_Packages = u"t_Packages";
    static constexpr const WCHAR* t_Translations = u"t_Translations";
    static constexpr const WCHAR* t_PackagesResources = u"t_PackagesResources";

    static constexpr const WCHAR* CREATE_PACKAGES =
        u"CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, "
        u"f_Version INTEGER, f_IdString INTEGER)";
    static constexpr const WCHAR* CREATE_TRANSLATIONS =
        u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, CONSTRAINT x PRIMARY KEY "
        u"(f_IdString, f_IdLanguage), f_IdDataType INTEGER, f_String MEMO)";
    static constexpr const WCHAR* CREATE_PACKAGES_RESOURCES =
        u"CREATE TABLE t_PackagesResources (f_IdPackage  INTEGER ,f_IdResource INTEGER ,f_IdItem     INTEGER , "
        u"CONSTRAINT x PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem))";

    // The connection text of the Content.mdb in folder (which ends with a
    // backslash); false for a folder holding '}', which no text can carry.
    [[nodiscard]] static bool ConnectionText(const char* folder, CString* text);

    // Answers false, touching nothing.
    bool ExchangeRecord(CAdoRecordset* recordset, CAdoRecord* record, bool save) override;
};
