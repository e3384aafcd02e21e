// Speechctl loaded by path as the course-page control loads it: its two
// creation entries, each making its object for its own class only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "IDuze1602.h"
#include "IEmbeddedReco.h"
#include "ModuleLoader.h"
#include "RegistryStore.h"
#include "TestFolder.h"

// The folder supplies the registry, temp and windows directories that the environment variables
// point at. The temp folder has to start empty, because each row and the end of the test compare
// its full listing.
TEST(Speechctl, LoadedByPath)
{
    TestFolder folder;
    folder.MakeFolder("temp");
    folder.MakeFolder("windows");
    ::setenv("VELMORA_REGISTRY_DIR", folder.Linux("registry").c_str(), 1);
    ::setenv("VELMORA_TEMP", folder.Linux("temp").c_str(), 1);
    ::setenv("VELMORA_WINDOWS_DIR", folder.Linux("windows").c_str(), 1);
    // The reset runs after the variables are set, so the store reads from the test's registry
    // folder. The same call at the end, after the variables are removed, leaves no store state for
    // later tests.
    ResetRegistryStore();

    HMODULE module = LoadLibrary(GetPluginPath("Speechctl"));
    ASSERT_NE(module, nullptr) << "Speechctl is built beside the host";
    auto create = GetProcAddressAs<CreateDuze1602Function>(module, kCreateDuze1602Export);
    auto createRelay = GetProcAddressAs<CreateEmbeddedRecoFunction>(module, kCreateEmbeddedRecoExport);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createRelay, nullptr);

    // Each row gives a class id and whether each creation entry should return an object. The
    // recognizer entry accepts two ids and the relay entry only kEmbeddedRecoClassId. The
    // interface id, an empty string and null get nothing from either entry.
    const struct {
        const char* classId;
        bool reco, relay;
    } cases[] = {
        {kDuze1602ClassId, true, false},
        {"{efb3f90d-4a8d-4c8c-9bd2-ae30eb4147b5}", true, false},
        {kEmbeddedRecoClassId, false, true},
        {kIDuze1602Id, false, false},
        {"", false, false},
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId ? c.classId : "null");
        std::unique_ptr<IDuze1602> reco(create(c.classId));
        EXPECT_EQ(reco != nullptr, c.reco);
        if (reco) {
            std::u16string major, minor;
            EXPECT_EQ(reco->VersionMajor(&major), S_OK);
            EXPECT_EQ(reco->VersionMinor(&minor), S_OK);
            EXPECT_EQ(major + u"." + minor, u"2.11");
            // The recordings folder and the mixer-state file.
            EXPECT_EQ(folder.List("temp"), (std::vector<std::string>{"~AT0", "~AT0.tmp"}));
        }
        // The recognizer is released before the relay is made, and the test expects its recordings
        // folder and state file to go with it, so the next row's temp listing again starts from
        // empty.
        reco.reset();
        std::unique_ptr<IEmbeddedReco> relay(createRelay(c.classId));
        EXPECT_EQ(relay != nullptr, c.relay);
        if (relay) {
            std::shared_ptr<IDuze1602> held;
            EXPECT_EQ(relay->GetTheReco(&held), S_OK);
            EXPECT_NE(held, nullptr);
        }
    }
    EXPECT_TRUE(folder.List("temp").empty()) << "every recordings folder went with its object";
    FreeLibrary(module);
    ::unsetenv("VELMORA_REGISTRY_DIR");
    ::unsetenv("VELMORA_TEMP");
    ::unsetenv("VELMORA_WINDOWS_DIR");
    ResetRegistryStore();
}
