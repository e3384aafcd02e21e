// A speech object that follows a script: it logs each call and answers what
// the test set. Events are fired by the test through the advised sinks.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "IDuze1602.h"

class CScriptedReco : public IDuze1602 {
public:
    // What it answers.
    std::set<LONG> usableRates{11025};
    // IsLanguageOk reports this flag for any language code, so setting it false makes the binding
    // treat whatever language it asks about as unsupported.
    bool languageOk = true;
    // GetWaveBuffer and GetF0Buffer hand these back as they are, whatever width and height they
    // are asked for; both start empty, so a test that wants samples must fill them first.
    std::u16string wave, f0;
    // GetSoundDuration answers this for any file name, which is why the tests expect
    // soundDuration=1234.
    int duration = 1234;
    // GetChaineResultat, GetIndexResultat and GetScoreResultat return these three values without
    // logging.
    std::u16string chaine = u"bonjour";
    LONG index = 2, score = 6;
    // LocalisationErreurStrings returns this as its result; a test sets it negative to script a
    // failed localisation.
    LONG localisation = 3;
    // GetError returns this text.
    std::u16string error = u"no grammar";

    // What it was asked, one line a call.
    std::vector<std::string> calls;
    // Every sink passed to Advise is kept in call order, and cookie n names sinks[n-1]. Unadvise
    // clears a slot instead of erasing it, so the vector never shrinks and later cookies stay
    // valid. Tests fire events by calling straight through these pointers.
    std::vector<_IDuze1602Events*> sinks;
    bool* destroyed = nullptr;

    ~CScriptedReco() override
    {
        // Written only when a test has pointed destroyed at a flag, which must outlive this
        // object.
        if (destroyed) *destroyed = true;
    }

    // Each logged call is followed by ';', so the calls Advise then FermerMoteur give
    // "Advise;FermerMoteur;", and an empty log gives "". It reads calls without taking m_lock.
    std::string Calls() const
    {
        std::string out;
        for (const auto& c : calls) out += c + ";";
        return out;
    }
    void Log(std::string text)
    {
        // The lock covers only the push, so calls logged from a worker thread and from the test
        // thread don't corrupt the vector.
        std::lock_guard<std::mutex> guard(m_lock);
        calls.push_back(std::move(text));
    }
    // Narrows a UTF-16 string for the log one code unit at a time. Units below 0x80 are kept as
    // their char, and every other unit, including each half of a surrogate pair, becomes '?'. So
    // u"é" logs as "?", and the length in code units is preserved.
    static std::string A(const std::u16string& s)
    {
        std::string out;
        for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
        return out;
    }

    HRESULT VersionMajor(std::u16string* v) override { *v = u"2"; return S_OK; }
    HRESULT VersionMinor(std::u16string* v) override { *v = u"11"; return S_OK; }
    HRESULT IsLanguageOk(const std::u16string& lang, LONG* ok) override
    {
        Log("IsLanguageOk(" + A(lang) + ")");
        *ok = languageOk;
        return S_OK;
    }
    HRESULT Initialisation(LONG* r) override { Log("Initialisation"); *r = 1; return S_OK; }
    HRESULT InitialisationVocabulaire(const std::u16string& v, LONG* r) override
    {
        Log("InitialisationVocabulaire(" + A(v) + ")");
        *r = 1;
        return S_OK;
    }
    // Methods that don't call Log leave no trace in Calls(), so the exact call strings the tests
    // expect never show them; they only answer fixed values.
    HRESULT InitialisationVocaAvecNug(const std::u16string&, const std::u16string&, LONG* r) override { *r = 0; return S_OK; }
    HRESULT Reconnaissance(LONG* r) override { Log("Reconnaissance"); *r = 1; return S_OK; }
    HRESULT ReconnaissanceFrom(const std::u16string&, LONG* r) override { *r = 0; return S_OK; }
    HRESULT GetIndexResultat(LONG* v) override { *v = index; return S_OK; }
    HRESULT GetScoreResultat(LONG* v) override { *v = score; return S_OK; }
    HRESULT GetChaineResultat(std::u16string* v) override { *v = chaine; return S_OK; }
    // Both array-based localisation variants answer -1 without logging. Only
    // LocalisationErreurStrings below logs its arguments and returns the scripted value.
    HRESULT LocalisationErreur(const std::u16string&, const ScriptTextArray*, const ScriptTextArray*, LONG* m) override
    {
        *m = -1;
        return S_OK;
    }
    HRESULT LocalisationErreurFrom(const std::u16string&, const std::u16string&, const ScriptTextArray*,
                                   const ScriptTextArray*, LONG* m) override
    {
        *m = -1;
        return S_OK;
    }
    HRESULT LocalisationErreurStrings(const std::u16string& key, const std::u16string& mots,
                                      const std::u16string& trous, LONG* m) override
    {
        Log("LocalisationErreurStrings(" + A(key) + "," + A(mots) + "," + A(trous) + ")");
        *m = localisation;
        return S_OK;
    }
    HRESULT GetTranscription(const std::u16string&, std::u16string* t) override { t->clear(); return S_OK; }
    HRESULT DetruireVocabulaire() override { Log("DetruireVocabulaire"); return S_OK; }
    HRESULT FermerMoteur() override { Log("FermerMoteur"); return S_OK; }
    HRESULT GetEngineState(LONG* s) override { *s = 0; return S_OK; }
    HRESULT IsRecording(LONG* r) override { *r = 0; return S_OK; }
    HRESULT GetError(std::u16string* e) override { Log("GetError"); *e = error; return S_OK; }
    HRESULT HistoryBack(LONG* r) override { *r = 0; return S_OK; }
    HRESULT HistoryForward(LONG* r) override { *r = 0; return S_OK; }
    // The position is logged as received, so a test can see how the binding turned its text
    // argument into a number.
    HRESULT HistoryGoTo(int pos) override { Log("HistoryGoTo(" + std::to_string(pos) + ")"); return S_OK; }
    HRESULT ReinitHistory() override { return S_OK; }
    // The requested width and height are only logged; the answer is always the scripted wave.
    HRESULT GetWaveBuffer(LONG w, LONG h, std::u16string* out) override
    {
        Log("GetWaveBuffer(" + std::to_string(w) + "," + std::to_string(h) + ")");
        *out = wave;
        return S_OK;
    }
    HRESULT GetF0Buffer(LONG w, LONG h, std::u16string* out) override
    {
        Log("GetF0Buffer(" + std::to_string(w) + "," + std::to_string(h) + ")");
        *out = f0;
        return S_OK;
    }
    // The From variants always answer empty and are not logged.
    HRESULT GetWaveBufferFrom(const std::u16string&, LONG, LONG, std::u16string* out) override { out->clear(); return S_OK; }
    HRESULT GetF0BufferFrom(const std::u16string&, LONG, LONG, std::u16string* out) override { out->clear(); return S_OK; }
    HRESULT GetSoundDuration(const std::u16string& file, int* r) override
    {
        Log("GetSoundDuration(" + A(file) + ")");
        *r = duration;
        return S_OK;
    }
    // Only logs the name; nothing is played.
    HRESULT Play(const std::u16string& file) override { Log("Play(" + A(file) + ")"); return S_OK; }
    HRESULT StopPlaying() override { Log("StopPlaying"); return S_OK; }
    HRESULT AttendrePlayerPret(LONG* r) override { *r = 1; return S_OK; }
    HRESULT Dump(std::u16string* r) override { r->clear(); return S_OK; }
    // Returns tempDirectory, which a test can set directly without a log line.
    HRESULT GetTempDirectory(std::u16string* d) override { *d = tempDirectory; return S_OK; }
    HRESULT get_RecoDepuisBuffer(LONG* v) override { *v = 1; return S_OK; }
    // The put_ methods only log "Name=value" and store nothing, so the matching getters keep their
    // fixed answers.
    HRESULT put_RecoDepuisBuffer(LONG v) override { Log("RecoDepuisBuffer=" + std::to_string(v)); return S_OK; }
    HRESULT get_CodeLangue(std::u16string* v) override { v->clear(); return S_OK; }
    HRESULT put_CodeLangue(const std::u16string& v) override { Log("CodeLangue=" + A(v)); return S_OK; }
    HRESULT get_VocaAvecTranscriptions(LONG* v) override { *v = 0; return S_OK; }
    HRESULT put_VocaAvecTranscriptions(LONG v) override { Log("VocaAvecTranscriptions=" + std::to_string(v)); return S_OK; }
    HRESULT get_TimeOut(LONG* v) override { *v = 0; return S_OK; }
    HRESULT put_TimeOut(LONG v) override { Log("TimeOut=" + std::to_string(v)); return S_OK; }
    HRESULT get_HistoryPos(LONG* v) override { *v = -1; return S_OK; }
    HRESULT get_HistorySize(LONG* v) override { *v = 0; return S_OK; }
    // Unlike the other setters, this one stores its value, so a later GetTempDirectory returns it.
    HRESULT SetTempDirectory(const std::u16string& d) override
    {
        Log("SetTempDirectory(" + A(d) + ")");
        tempDirectory = d;
        return S_OK;
    }
    // Answers 1 only when the rate is in usableRates (by default just 11025), and 0 otherwise. It
    // never changes usableRates, so a test can widen the set between two calls to make a retry
    // succeed.
    HRESULT TestAndSetSampleRate(LONG rate, LONG* r) override
    {
        Log("TestAndSetSampleRate(" + std::to_string(rate) + ")");
        *r = usableRates.count(rate) ? 1 : 0;
        return S_OK;
    }
    // The cookie is the sink's 1-based position, so the first Advise gets 1 and the second gets 2.
    HRESULT Advise(_IDuze1602Events* sink, DWORD* cookie) override
    {
        Log("Advise");
        sinks.push_back(sink);
        *cookie = static_cast<DWORD>(sinks.size());
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        Log("Unadvise(" + std::to_string(cookie) + ")");
        // Cookie 0, a cookie past the count, or a slot already cleared all give
        // CONNECT_E_NOCONNECTION, so a second Unadvise(1) fails.
        if (cookie == 0 || cookie > sinks.size() || !sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
        sinks[cookie - 1] = nullptr;
        return S_OK;
    }

    std::u16string tempDirectory;

private:
    // Guards only the pushes made in Log.
    std::mutex m_lock;
};
