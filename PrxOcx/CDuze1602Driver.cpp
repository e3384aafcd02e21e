/*
 * Wraps one IDuze1602 object and forwards the page's calls to it, converting CStrings from UTF-8
 * to UTF-16 and back. The object is either made through a loaded library's creation export or
 * attached from elsewhere. Every call's own status is discarded. Answers come from out parameters
 * preset to 0 or empty, so without an object, or when the object leaves them untouched, the caller
 * gets 0 or "". ReleaseDispatch runs before any new object is taken, deleting an owned one before
 * its library is unloaded.
 */
#include "CDuze1602Driver.h"

#include "PageText.h"

CDuze1602Driver::~CDuze1602Driver()
{
    ReleaseDispatch();
}

bool CDuze1602Driver::CreateDispatch(const CString& libraryPath)
{
    // Releasing first means a failed creation leaves no object and no library.
    ReleaseDispatch();
    HMODULE module = LoadLibrary(libraryPath);
    if (!module) return false;
    auto create = GetProcAddressAs<CreateDuze1602Function>(module, kCreateDuze1602Export);
    IDuze1602* object = create ? create(kDuze1602ClassId) : nullptr;
    if (!object) {
        // A missing export or a null object unloads the library again, so nothing stays loaded.
        FreeLibrary(module);
        return false;
    }
    m_object = object;
    // An object made here is always owned, and it is tied to the module it came from.
    m_owned = true;
    m_module = module;
    return true;
}

void CDuze1602Driver::AttachDispatch(IDuze1602* object, bool owned)
{
    // An attached object has no module, so its release unloads nothing.
    ReleaseDispatch();
    m_object = object;
    m_owned = owned;
}

void CDuze1602Driver::ReleaseDispatch()
{
    // The object is deleted while its library, which holds its code when it was created here, is
    // still loaded.
    if (m_owned) delete m_object;
    m_object = nullptr;
    m_owned = false;
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
}

LONG CDuze1602Driver::IsLanguageOk(const CString& language)
{
    LONG ok = 0;
    // The language is converted to UTF-16. The answer stays 0 when the object gives none.
    if (m_object) (void)m_object->IsLanguageOk(Utf8ToU16(language), &ok);
    return ok;
}

LONG CDuze1602Driver::Initialisation()
{
    LONG result = 0;
    if (m_object) (void)m_object->Initialisation(&result);
    return result;
}

LONG CDuze1602Driver::InitialisationVocabulaire(const CString& vocabulary)
{
    LONG result = 0;
    if (m_object) (void)m_object->InitialisationVocabulaire(Utf8ToU16(vocabulary), &result);
    return result;
}

LONG CDuze1602Driver::Reconnaissance()
{
    LONG result = 0;
    if (m_object) (void)m_object->Reconnaissance(&result);
    return result;
}

LONG CDuze1602Driver::GetIndexResultat()
{
    LONG index = 0;
    if (m_object) (void)m_object->GetIndexResultat(&index);
    return index;
}

LONG CDuze1602Driver::GetScoreResultat()
{
    LONG score = 0;
    if (m_object) (void)m_object->GetScoreResultat(&score);
    return score;
}

CString CDuze1602Driver::GetChaineResultat()
{
    std::u16string text;
    if (m_object) (void)m_object->GetChaineResultat(&text);
    // An empty answer converts to "".
    return U16ToUtf8(text);
}

LONG CDuze1602Driver::LocalisationErreurStrings(const CString& key, const CString& words, const CString& gaps)
{
    LONG word = 0;
    // All three texts are converted before the call, and the answer is 0 without an object.
    if (m_object) (void)m_object->LocalisationErreurStrings(Utf8ToU16(key), Utf8ToU16(words), Utf8ToU16(gaps), &word);
    return word;
}

void CDuze1602Driver::DetruireVocabulaire()
{
    if (m_object) (void)m_object->DetruireVocabulaire();
}

void CDuze1602Driver::FermerMoteur()
{
    if (m_object) (void)m_object->FermerMoteur();
}

CString CDuze1602Driver::GetError()
{
    std::u16string text;
    if (m_object) (void)m_object->GetError(&text);
    return U16ToUtf8(text);
}

void CDuze1602Driver::HistoryGoTo(LONG position)
{
    if (m_object) (void)m_object->HistoryGoTo(position);
}

CString CDuze1602Driver::GetWaveBuffer(LONG width, LONG height)
{
    std::u16string text;
    // Width and height pass through unchanged, and the returned UTF-16 text is converted to UTF-8.
    if (m_object) (void)m_object->GetWaveBuffer(width, height, &text);
    return U16ToUtf8(text);
}

CString CDuze1602Driver::GetF0Buffer(LONG width, LONG height)
{
    std::u16string text;
    if (m_object) (void)m_object->GetF0Buffer(width, height, &text);
    return U16ToUtf8(text);
}

LONG CDuze1602Driver::GetSoundDuration(const CString& waveFile)
{
    // The object reports an int, which widens to LONG on return.
    int duration = 0;
    if (m_object) (void)m_object->GetSoundDuration(Utf8ToU16(waveFile), &duration);
    return duration;
}

void CDuze1602Driver::Play(const CString& waveFile)
{
    if (m_object) (void)m_object->Play(Utf8ToU16(waveFile));
}

void CDuze1602Driver::StopPlaying()
{
    if (m_object) (void)m_object->StopPlaying();
}

void CDuze1602Driver::SetRecoDepuisBuffer(LONG value)
{
    if (m_object) (void)m_object->put_RecoDepuisBuffer(value);
}

void CDuze1602Driver::SetCodeLangue(const CString& language)
{
    if (m_object) (void)m_object->put_CodeLangue(Utf8ToU16(language));
}

void CDuze1602Driver::SetVocaAvecTranscriptions(LONG value)
{
    if (m_object) (void)m_object->put_VocaAvecTranscriptions(value);
}

void CDuze1602Driver::SetTimeOut(LONG milliseconds)
{
    if (m_object) (void)m_object->put_TimeOut(milliseconds);
}

void CDuze1602Driver::SetTempDirectory(const std::u16string& folder)
{
    if (m_object) (void)m_object->SetTempDirectory(folder);
}

LONG CDuze1602Driver::TestAndSetSampleRate(LONG rate)
{
    LONG usable = 0;
    // The answer stays 0 when there is no object or the object leaves it untouched.
    if (m_object) (void)m_object->TestAndSetSampleRate(rate, &usable);
    return usable;
}
