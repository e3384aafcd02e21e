// The engine folder the build made (ASR_ENGINE_DIR), copied into a test
// folder and registered as the engine folder, with espeak-ng's speech for
// the tests of the real engine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../tests/RecoTestSupport.h"
#include "CINIFile.h"
#include "DbTestSupport.h"
#include "PathMap.h"

// The engine folder the build made, in a test folder as "engine\Asr1602"
// registered as the engine folder; ready when every piece is there.
struct RealEngine {
    RecoSandbox sandbox;
    bool ready = false;

    RealEngine()
    {
        const std::filesystem::path built = ASR_ENGINE_DIR;
        for (const char* piece : {"asr3234.so", "LhAsrBin/asrapi.ini", "Mic1602/Config.ini", "Mic1602/ANG.nug",
                                  "Mic1602/AME.nug"}) {
            if (!std::filesystem::exists(built / piece)) {
                ADD_FAILURE() << "the build made no " << (built / piece);
                return;
            }
        }
        (void)sandbox.InstallEngine(nullptr);
        std::filesystem::copy(built, sandbox.Folder().Linux("engine/Asr1602"),
                 std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        CINIFile ini;
        if (!ini.Load(sandbox.Folder().Win("engine\\Asr1602\\LhAsrBin\\asrapi.ini")) || !ini.SetSection("en-us")) {
            ADD_FAILURE() << "asrapi.ini names no model";
            return;
        }
        for (const char* key : {"AcousticModel", "Dictionary"}) {
            const std::string path = ini.GetString(key).str();
            if (!std::filesystem::exists(path)) {
                ADD_FAILURE() << "the model's " << key << " is missing: " << path << " (package pocketsphinx-en-us)";
                return;
            }
        }
        ready = true;
    }

    // espeak-ng's text in its US voice at 11025 Hz (through sox), after 0.3 s and before 1 s of silence.
    std::vector<int16_t> Speak(const std::string& text) const
    {
        const TestFolder& f = sandbox.Folder();
        const std::string wav = f.Linux("speech.wav"), raw = f.Linux("speech.raw");
        (void)dbtest::RunProgram(f, "espeak-ng -v en-us -w " + dbtest::ShellQuoted(wav) + " " + dbtest::ShellQuoted(text));
        (void)dbtest::RunProgram(f, "sox " + dbtest::ShellQuoted(wav) + " -r 11025 -c 1 -b 16 -e signed-integer -t raw " +
                                        dbtest::ShellQuoted(raw));
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(3307, 0);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                   (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        samples.resize(samples.size() + 11025, 0);
        return samples;
    }

    // espeak-ng's text at rate as raw 16-bit bytes, after 0.3 s and before
    // `after` seconds of silence (sox's dither repeatable).
    std::string Raw(const std::string& text, DWORD rate, const char* after) const
    {
        const TestFolder& f = sandbox.Folder();
        const std::string wav = f.Linux("word.wav"), raw = f.Linux("word.raw");
        (void)dbtest::RunProgram(f, "espeak-ng -v en-us -w " + dbtest::ShellQuoted(wav) + " " + dbtest::ShellQuoted(text));
        (void)dbtest::RunProgram(f, "sox -R " + dbtest::ShellQuoted(wav) + " -r " + std::to_string(rate) +
                                        " -c 1 -b 16 -e signed-integer -t raw " + dbtest::ShellQuoted(raw) + " pad 0.3 " +
                                        after);
        std::ifstream in(raw, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};
