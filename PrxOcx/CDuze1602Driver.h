// The page's driver of the speech object: the members the page calls, with
// its texts (UTF-8) turned into the object's (UTF-16). Without an object
// every call does nothing and answers 0 or "".
#pragma once

#include "CString.h"
#include "IDuze1602.h"
#include "ModuleLoader.h"
#include "Types.h"

class CDuze1602Driver {
public:
    CDuze1602Driver() = default;
    ~CDuze1602Driver();
    CDuze1602Driver(const CDuze1602Driver&) = delete;
    CDuze1602Driver& operator=(const CDuze1602Driver&) = delete;

    // Loads the speech library at its full path and makes the object of
    // class Duze1602 through its creation export; false when the library,
    // the export or the object is missing (nothing stays loaded then).
    bool CreateDispatch(const CString& libraryPath);
    // An object made elsewhere; owned: deleted by ReleaseDispatch.
    void AttachDispatch(IDuze1602* object, bool owned);
    // Deletes an owned object, then unloads its library.
    void ReleaseDispatch();
    IDuze1602* GetObject() const { return m_object; }

    LONG IsLanguageOk(const CString& language);                                      // 3
    LONG Initialisation();                                                           // 4
    LONG InitialisationVocabulaire(const CString& vocabulary);                       // 5
    LONG Reconnaissance();                                                           // 7
    LONG GetIndexResultat();                                                         // 9
    LONG GetScoreResultat();                                                         // 10
    CString GetChaineResultat();                                                     // 11
    LONG LocalisationErreurStrings(const CString& key, const CString& words, const CString& gaps);  // 14
    void DetruireVocabulaire();                                                      // 16
    void FermerMoteur();                                                             // 17
    CString GetError();                                                              // 20
    void HistoryGoTo(LONG position);                                                 // 23
    CString GetWaveBuffer(LONG width, LONG height);                                  // 25
    CString GetF0Buffer(LONG width, LONG height);                                    // 26
    LONG GetSoundDuration(const CString& waveFile);                                  // 29
    void Play(const CString& waveFile);                                              // 30
    void StopPlaying();                                                              // 31
    void SetRecoDepuisBuffer(LONG value);                                            // 35
    void SetCodeLangue(const CString& language);                                     // 36
    void SetVocaAvecTranscriptions(LONG value);                                      // 37
    void SetTimeOut(LONG milliseconds);                                              // 38
    void SetTempDirectory(const std::u16string& folder);                             // 41
    LONG TestAndSetSampleRate(LONG rate);                                            // 42

private:
    IDuze1602* m_object = nullptr;
    bool m_owned = false;
    HMODULE m_module = nullptr;
};
