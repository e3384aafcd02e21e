// Outside bytes read as a resource file of one of the types of
// ResourceTypeTable.h (AllResourceTypes), chosen by the first byte. A load
// either ends with an exception or gives a resource that stores back to no
// more bytes than it took (as many unless a text holds a zero unit, where a
// wide text ends) and loads again to the same bytes; the same bytes read from
// a file through SerializeFile give the same outcome and the same resource.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CException.h"
#include "CMemFile.h"
#include "CResource.h"
#include "FileContentAndFolderTrees.h"
#include "FuzzFolder.h"
#include "PathMap.h"
#include "ResourceTypeTable.h"

namespace {

// Loads the resource from the bytes; false when the archive threw. *taken
// gets the number of bytes the load took.
bool Load(CResource& resource, const std::vector<BYTE>& bytes, ULONGLONG* taken)
{
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        resource.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    *taken = file.GetPosition();
    return true;
}

std::vector<BYTE> Stored(CResource& resource)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    resource.Serialize(ar);
    ar.Close();
    return out.GetData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    const ResourceType& type = AllResourceTypes()[data[0] % AllResourceTypes().size()];
    const std::vector<BYTE> bytes(data + 1, data + size);

    std::unique_ptr<CResource> resource = type.make();
    ULONGLONG taken = 0;
    const bool read = Load(*resource, bytes, &taken);

    // The same bytes from a file.
    static const std::string path = FuzzFolder("restypesfuzz") + "/r.ars";
    FuzzPut(path, bytes.data(), bytes.size());
    std::unique_ptr<CResource> fromFile = type.make();
    if (SerializeFile(UnmapPath(path), false, *fromFile) != read) std::abort();
    if (!read) return 0;
    if (resource->GetTypeId() != type.id) std::abort();
    const std::vector<BYTE> stored = Stored(*resource);
    if (Stored(*fromFile) != stored) std::abort();

    // Stored back: no more bytes than the load took, and a fixed point.
    if (stored.size() > taken) std::abort();
    std::unique_ptr<CResource> again = type.make();
    ULONGLONG takenAgain = 0;
    if (!Load(*again, stored, &takenAgain) || takenAgain != stored.size() || Stored(*again) != stored) std::abort();
    // Loading over what a resource holds gives the same as a fresh one.
    if (!Load(*resource, stored, &takenAgain) || Stored(*resource) != stored) std::abort();
    return 0;
}
