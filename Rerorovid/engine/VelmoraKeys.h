// The settings keys: one KeyInfo row per key and the table of the 89 keys,
// shared by the library, the host and the tests (CVelmoraParms::Init).
#pragma once

#include "Export.h"

#include "Types.h"

struct VELMORA_EXPORT KeyInfo {
    enum : LONG { typeBool = 0, typeInt = 1, typeText = 2 };

    LONG id;                  // fixed key id; 0 only in the end row
    const char* name;         // "KEYb_", "KEYi_" or "KEYs_" + name; compared case-sensitively
    LONG type;                // typeBool, typeInt or typeText
    LONG minimum;             // integer keys: lowest value, -1 for none; else 0
    LONG maximum;             // integer keys: highest value, -1 for none; else 0
    LONG defaultNumber;       // boolean keys: 1 true, 0 false; integer keys: the default
    const char* defaultText;  // text keys: the default; null in the other rows
};

// The key ids; they never change (the engine and the host exchange them).
enum VelmoraKeyId : LONG {
    KEYs_LastStudentName = 2,
    KEYb_UseSocket = 3,
    KEYi_SocketServerPort = 4,
    KEYs_SocketServerBaseUrl = 5,
    KEYs_ServerPath = 6,
    KEYb_RemoteIdentification = 7,
    KEYs_RPCServerAddress = 8,
    KEYs_RPCServerEndPoint = 9,
    KEYs_RPCServerProtocol = 10,
    KEYs_ContentPath = 11,
    KEYs_UsersRootPath = 12,
    KEYs_VUID = 13,
    KEYs_FullName = 14,
    KEYb_CanCreateAccount = 15,
    KEYb_CanChooseMode = 16,
    KEYi_LearningPathMode = 17,
    KEYs_LastGuidedLearningPath = 18,
    KEYb_CanChooseLearningPath = 19,
    KEYb_EnablePlanning = 20,
    KEYb_EnableFreeMode = 21,
    KEYb_EnableGuidedMode = 22,
    KEYb_EnableDiagnosisMode = 23,
    KEYb_SoundGoodBad = 24,
    KEYb_PlayRecoBeep = 25,
    KEYb_SoundEffect = 26,
    KEYb_Music = 27,
    KEYi_DiagProfileCountSaved = 28,
    KEYi_DiagExoTryCount = 29,
    KEYs_ExchangesProtocol = 30,
    KEYs_TutorEmail = 31,
    KEYs_SMTPAddress = 32,
    KEYi_SMTPPort = 33,
    KEYs_FallbackSMTPAddress = 34,
    KEYi_FallbackSMTPPort = 35,
    KEYs_UserEmail = 36,
    KEYs_ServerFilebox = 37,
    KEYs_Web = 38,
    KEYi_Skill = 39,
    KEYb_DisplayDates = 40,
    KEYi_AcceptLevel = 41,
    KEYb_WithReco = 42,
    KEYb_CrossWordAudio = 43,
    KEYi_DialogNbFalse = 44,
    KEYb_ComprehensiveMode = 45,
    KEYb_DisplayLocutionInDlg = 46,
    KEYb_DisplayQAndCM = 47,
    KEYb_ImageWordDisplayWord = 48,
    KEYi_ImageWordNbDistractors = 49,
    KEYb_ImageWordAllDistractors = 50,
    KEYi_ShowGrammaticalExercice = 51,
    KEYb_MixedWordAudio = 52,
    KEYi_MixedWordDim = 53,
    KEYi_VoiceDisplayMode = 54,
    KEYi_CreationDate = 55,
    KEYi_LastConnectionDate = 56,
    KEYi_ElapsedTime = 57,
    KEYb_EnableLinkWordPrononciation = 58,
    KEYb_EnableLinkSentencePrononciation = 59,
    KEYb_EnableLinkExercise = 60,
    KEYb_EnableGlossary = 61,
    KEYb_EnableGrammar = 62,
    KEYb_EnableDictionary = 63,
    KEYb_EnableConjugation = 64,
    KEYb_AutoDisplayHelp = 65,
    KEYb_ShowWhereToClick = 66,
    KEYs_DefaultLanguage = 67,
    KEYs_StudentLang = 68,
    KEYi_NavigationMode = 69,
    KEYi_DefaultLevel = 70,
    KEYs_DefaultCourseLanguage = 71,
    KEYi_Completion = 72,
    KEYi_VoiceSpeed = 73,
    KEYb_TooltipTranslation = 74,
    KEYb_VideoDisplaySubtitles = 75,
    KEYb_UseChrono = 76,
    KEYi_ChronoDuration = 77,
    KEYs_ExternActivityCommandLine = 78,
    KEYi_CurrentExerciceMode = 79,
    KEYb_DictationHard = 80,
    KEYi_CrossWordDim = 81,
    KEYb_TranslationEnable = 82,
    KEYb_TranslationActivated = 83,
    KEYb_DebugMode = 84,
    KEYs_AvailableInterfaceLanguages = 85,
    KEYb_OnlineVersion = 86,
    KEYb_AlwaysShowFreeMode = 87,
    KEYb_AlwaysShowGuidedMode = 88,
    KEYb_AlwaysShowDiagnosisMode = 89,
    KEYb_ShowUserList = 90,
};

// Number of keys before the end row.
constexpr int kVelmoraKeyCount = 89;

// The key table in its fixed order, ended by {0, "KEY_NULL", 0, 0, 0, 0, null}.
extern VELMORA_EXPORT const KeyInfo VelmoraKeys[kVelmoraKeyCount + 1];
