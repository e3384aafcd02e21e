// The owning list of mails that a folder scan fills.
#pragma once

#include <memory>
#include <vector>

#include "CMailData.h"
#include "CObject.h"

class CArchive;

class CMailDataArray : public CObject {
public:
    CMailDataArray() = default;
    ~CMailDataArray() override;
    CMailDataArray(const CMailDataArray&) = delete;
    CMailDataArray& operator=(const CMailDataArray&) = delete;

    // A count, then each mail's own form, which is empty; loading replaces
    // the mails by that many reset ones.
    void Serialize(CArchive& ar) override;

    int GetSize() const { return static_cast<int>(m_Mails.size()); }
    CMailData* GetAt(int i) const { return m_Mails[static_cast<size_t>(i)].get(); }
    // Takes the mail.
    void Add(CMailData* mail);
    // Appends a mail per "*.mes" file of folder, in name order (one that
    // cannot be read stays as a reset mail); false when the folder is
    // missing.
    [[nodiscard]] bool LoadFolder(const char* folder);
    // Out of range: nothing. With deleteFiles the mail's files go too.
    void RemoveMail(int i, bool deleteFiles);
    void RemoveAll();

private:
    std::vector<std::unique_ptr<CMailData>> m_Mails;
};
