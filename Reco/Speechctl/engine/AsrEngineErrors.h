// The engine's result codes (1 to 200: errors) and their texts.
#pragma once

#include "Types.h"

constexpr DWORD kAsrBadHandle = 1;
constexpr DWORD kAsrBadArgument = 2;
constexpr DWORD kAsrNoDatabase = 3;
constexpr DWORD kAsrNoSettings = 4;
constexpr DWORD kAsrLanguageUnknown = 5;
constexpr DWORD kAsrUserExists = 6;
constexpr DWORD kAsrUserUnknown = 7;
constexpr DWORD kAsrUserLanguage = 8;
constexpr DWORD kAsrWordUnknown = 9;
constexpr DWORD kAsrBadTranscription = 10;
constexpr DWORD kAsrBufferTooSmall = 11;
constexpr DWORD kAsrBusy = 12;
constexpr DWORD kAsrNoVocabulary = 13;
constexpr DWORD kAsrNoAcquisition = 14;
constexpr DWORD kAsrAudioFormat = 15;
constexpr DWORD kAsrNoSoundInput = 16;
constexpr DWORD kAsrModelFailed = 17;
constexpr DWORD kAsrGrammarFailed = 18;
constexpr DWORD kAsrNotSupported = 19;
constexpr DWORD kAsrNoItem = 20;
constexpr DWORD kAsrWordNotInContext = 21;
constexpr DWORD kAsrLanguageMismatch = 22;
constexpr DWORD kAsrOverflow = 23;
constexpr DWORD kAsrDecoderFailed = 24;
constexpr DWORD kAsrOutOfHandles = 25;

// The text of code; null for a code that is none of the above.
const char* AsrEngineErrorText(DWORD code);
