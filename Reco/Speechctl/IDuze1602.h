// The speech-recognition object's interface, as its clients (the course page)
// call it, and the events it fires to them. Members in dispatch-id order; a
// property reads through get_X and is set through put_X. Every member returns
// S_OK when it ran to its end, S_FALSE on an error, never an error code.
// A BSTR is UTF-16; an optional one is passed as "".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Types.h"

// Identities, kept as constants: nothing registers them on Linux.
inline constexpr char kDuze1602ClassId[] = "{EFB3F90D-4A8D-4C8C-9BD2-AE30EB4147B5}";
inline constexpr char kIDuze1602Id[] = "{E6510568-42DE-4ED9-933F-36553058714F}";
inline constexpr char kIDuze1602EventsId[] = "{E6373211-BD2F-4BA4-A635-5B45B006F113}";
inline constexpr char kSpeechctlLibId[] = "{E1F66A4A-1A07-48F6-BA7F-C49A54CCA4F6}";
inline constexpr char kDuze1602ProgId[] = "Speechctl.Duze1602.1";

constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

// A script array of texts (a VARIANT of another type is passed as null).
using ScriptTextArray = std::vector<std::u16string>;

// The events, in dispatch-id order. Fired synchronously on the firing thread.
class _IDuze1602Events {
public:
    virtual ~_IDuze1602Events() = default;
    virtual void ResultatExiste(const std::u16string& waveFile) = 0;  // 1
    virtual void DebutDeParole() = 0;                                 // 2
    virtual void TimeOut() = 0;                                       // 3
    virtual void Attention(const std::u16string& message) = 0;        // 4
    virtual void InitialisationOK() = 0;                              // 5
    virtual void PlusLeFocus() = 0;                                   // 6
    virtual void EndOfDiffusion() = 0;                                // 7
};

class IDuze1602 {
public:
    virtual ~IDuze1602() = default;

    virtual HRESULT VersionMajor(std::u16string* major) = 0;                                 // 1
    virtual HRESULT VersionMinor(std::u16string* minor) = 0;                                 // 2
    virtual HRESULT IsLanguageOk(const std::u16string& lang, LONG* ok) = 0;                  // 3
    virtual HRESULT Initialisation(LONG* pRes) = 0;                                          // 4
    virtual HRESULT InitialisationVocabulaire(const std::u16string& vocabulaire, LONG* pRes) = 0;  // 5
    virtual HRESULT InitialisationVocaAvecNug(const std::u16string& transcription,
                                              const std::u16string& nug, LONG* pRes) = 0;    // 6
    virtual HRESULT Reconnaissance(LONG* pRes) = 0;                                          // 7
    virtual HRESULT ReconnaissanceFrom(const std::u16string& file, LONG* pRes) = 0;          // 8
    virtual HRESULT GetIndexResultat(LONG* index) = 0;                                       // 9
    virtual HRESULT GetScoreResultat(LONG* score) = 0;                                       // 10
    virtual HRESULT GetChaineResultat(std::u16string* chaine) = 0;                           // 11
    virtual HRESULT LocalisationErreur(const std::u16string& key, const ScriptTextArray* mots,
                                       const ScriptTextArray* trous, LONG* mot) = 0;         // 12
    virtual HRESULT LocalisationErreurFrom(const std::u16string& fichier, const std::u16string& key,
                                           const ScriptTextArray* mots, const ScriptTextArray* trous,
                                           LONG* mot) = 0;                                   // 13
    virtual HRESULT LocalisationErreurStrings(const std::u16string& key, const std::u16string& mots,
                                              const std::u16string& trous, LONG* mot) = 0;   // 14
    virtual HRESULT GetTranscription(const std::u16string& mot, std::u16string* transcription) = 0;  // 15
    virtual HRESULT DetruireVocabulaire() = 0;                                               // 16
    virtual HRESULT FermerMoteur() = 0;                                                      // 17
    virtual HRESULT GetEngineState(LONG* state) = 0;                                         // 18
    virtual HRESULT IsRecording(LONG* recording) = 0;                                        // 19
    virtual HRESULT GetError(std::u16string* chaineErreur) = 0;                              // 20
    virtual HRESULT HistoryBack(LONG* pRes) = 0;                                             // 21
    virtual HRESULT HistoryForward(LONG* pRes) = 0;                                          // 22
    virtual HRESULT HistoryGoTo(int pos) = 0;                                                // 23
    virtual HRESULT ReinitHistory() = 0;                                                     // 24
    virtual HRESULT GetWaveBuffer(LONG longueur, LONG hauteur, std::u16string* wave) = 0;    // 25
    virtual HRESULT GetF0Buffer(LONG longueur, LONG hauteur, std::u16string* f0) = 0;        // 26
    virtual HRESULT GetWaveBufferFrom(const std::u16string& filename, LONG longueur, LONG hauteur,
                                      std::u16string* wave) = 0;                             // 27
    virtual HRESULT GetF0BufferFrom(const std::u16string& filename, LONG longueur, LONG hauteur,
                                    std::u16string* f0) = 0;                                 // 28
    virtual HRESULT GetSoundDuration(const std::u16string& waveFilename, int* r) = 0;        // 29
    virtual HRESULT Play(const std::u16string& filename) = 0;                                // 30
    virtual HRESULT StopPlaying() = 0;                                                       // 31
    virtual HRESULT AttendrePlayerPret(LONG* ready) = 0;                                     // 32
    virtual HRESULT Dump(std::u16string* r) = 0;                                             // 33
    virtual HRESULT GetTempDirectory(std::u16string* dirname) = 0;                           // 34
    virtual HRESULT get_RecoDepuisBuffer(LONG* value) = 0;                                   // 35
    virtual HRESULT put_RecoDepuisBuffer(LONG value) = 0;
    virtual HRESULT get_CodeLangue(std::u16string* value) = 0;                               // 36
    virtual HRESULT put_CodeLangue(const std::u16string& value) = 0;
    virtual HRESULT get_VocaAvecTranscriptions(LONG* value) = 0;                             // 37
    virtual HRESULT put_VocaAvecTranscriptions(LONG value) = 0;
    virtual HRESULT get_TimeOut(LONG* value) = 0;                                            // 38
    virtual HRESULT put_TimeOut(LONG value) = 0;
    virtual HRESULT get_HistoryPos(LONG* value) = 0;                                         // 39
    virtual HRESULT get_HistorySize(LONG* value) = 0;                                        // 40
    virtual HRESULT SetTempDirectory(const std::u16string& newTempDir) = 0;                  // 41
    virtual HRESULT TestAndSetSampleRate(LONG sampleRate, LONG* r) = 0;                      // 42

    // The one connection point, for _IDuze1602Events: sinks are called in
    // the order they were advised. Advise gives the cookie Unadvise takes.
    virtual HRESULT Advise(_IDuze1602Events* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

// The creation entry the speech library exports (C linkage, looked up by
// name): the object of that class identifier, null when it cannot be made.
// The caller owns the object it gets and deletes it.
inline constexpr char kCreateDuze1602Export[] = "CreateDuze1602";
using CreateDuze1602Function = IDuze1602* (*)(const char* classId);
