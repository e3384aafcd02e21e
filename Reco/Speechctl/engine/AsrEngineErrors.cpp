/*
 * Maps each engine result code declared in the header to a fixed English text through one switch.
 * The texts are string literals with static storage, so a caller may keep the returned pointer for
 * as long as it likes.
 */
#include "AsrEngineErrors.h"

const char* AsrEngineErrorText(DWORD code)
{
    // The cases follow the header's order, 1 to 25. A new code needs both a constant and a case
    // here, or it reads as unknown.
    switch (code) {
    case kAsrBadHandle: return "Invalid handle";
    case kAsrBadArgument: return "Invalid argument";
    case kAsrNoDatabase: return "Database not found";
    case kAsrNoSettings: return "Engine settings file cannot be read";
    case kAsrLanguageUnknown: return "Language not available";
    case kAsrUserExists: return "User already exists";
    case kAsrUserUnknown: return "User not found";
    case kAsrUserLanguage: return "User not registered for the language";
    case kAsrWordUnknown: return "Word not in the dictionary";
    case kAsrBadTranscription: return "Invalid transcription";
    case kAsrBufferTooSmall: return "Buffer too small";
    case kAsrBusy: return "Recogniser busy";
    case kAsrNoVocabulary: return "No active vocabulary";
    case kAsrNoAcquisition: return "Acquisition not open";
    case kAsrAudioFormat: return "Audio format not supported";
    case kAsrNoSoundInput: return "No sound input of the engine's own";
    case kAsrModelFailed: return "Speech model cannot be loaded";
    case kAsrGrammarFailed: return "Vocabulary cannot be compiled";
    case kAsrNotSupported: return "Operation not supported";
    case kAsrNoItem: return "No such item";
    case kAsrWordNotInContext: return "Word not in the context";
    case kAsrLanguageMismatch: return "Contexts of different languages";
    case kAsrOverflow: return "Too much audio waiting";
    case kAsrDecoderFailed: return "Decoding failed";
    case kAsrOutOfHandles: return "No more handles";
    // Zero and every code outside the 25 listed return null, which CAsrEngine::ErrorText turns
    // into kAsrNoItem.
    default: return nullptr;
    }
}
