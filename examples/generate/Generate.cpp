// Writes the sample course and learner into <folder>:
// - lessons/ANG10001: the authored lesson (its dialogue "cours.al" with two
//   questions in part 1, its good answers, its level in "cours.ini");
// - course: a course root. Content.ini lists discipline 1, the sample
//   English discipline (Type 0, language 14), and discipline 2 (Type 1,
//   listed only). D001\ holds a glossary of four words of one semantic
//   family, linked to the lesson's dialogue, a hangman and a word
//   association (C0000\r0001001\), an empty grammar (C0000\r0001002\),
//   what the lesson builder makes of the lesson (its items, testable data and
//   lesson set, in Diag\), one small resource of each of the types 1 to 5,
//   7 to 10, 12 to 21, 28, 40, 1003, 1005, 1006 and 1010 (resource 1 of
//   course 0) and two named group entries (type 2000, resources 1 and 2,
//   groups 1 and 2), each stored by its type's Serialize, the few bytes that
//   stand for their media in Q1 to Q3, the info files of these 26 types
//   (each list's Generate), a second media list numbered for the lesson's
//   unit (101 << 11 | 1) and Content.mdb, an SQLite database with two
//   packages (their names in English and French, and their resources);
//   D002\ one named group entry with its media and
//   its r0002000.ari (Generate); Classes\ the classification with the
//   semantic family;
// - learner/Activity.evt: the learner's recorded dialogue-1 activity with
//   speech recognition as text event records: question 1's answer said
//   poorly, question 2's well;
// - course.xfl: the file list of the course (paths relative to the list, the
//   CRC and size of each file) for Listcheck, Content.mdb and CRCFile.ini
//   aside (their bytes change with each writing).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CClassSemFamily.h"
#include "GenerateMail.h"
#include "CClassV6Impl.h"
#include "CContentDatabase.h"
#include "CContexte.h"
#include "CGloFN.h"
#include "CGloLink.h"
#include "CGloV6Impl.h"
#include "CGloWriting.h"
#include "CGramV6Impl.h"
#include "CINIFile.h"
#include "CLessonsData.h"
#include "CResComposition.h"
#include "CResCompositionInfos.h"
#include "CResCulturalCard.h"
#include "CResCulturalCardInfos.h"
#include "CResDictation.h"
#include "CResDictationInfos.h"
#include "CResFillInTheBlanks.h"
#include "CResFillInTheBlanksInfos.h"
#include "CResGrammarExercise.h"
#include "CResGrammarExerciseInfos.h"
#include "CResGrammaticalNature.h"
#include "CResGrammaticalNatureInfos.h"
#include "CResMedia1005.h"
#include "CResMedia1005Infos.h"
#include "CResMedia1006.h"
#include "CResMedia1006Infos.h"
#include "CResMedia2000.h"
#include "CResMedia2000Infos.h"
#include "CResMediaList.h"
#include "CResMediaListInfos.h"
#include "CResMysteriousPhrase.h"
#include "CResMysteriousPhraseInfos.h"
#include "CResPatchWork.h"
#include "CResPatchWorkInfos.h"
#include "CResPhonetics.h"
#include "CResPhoneticsInfos.h"
#include "CResPicturePositions.h"
#include "CResPicturePositionsInfos.h"
#include "CResPictureWordAssociation.h"
#include "CResPictureWordAssociationInfos.h"
#include "CResPictures.h"
#include "CResPicturesInfos.h"
#include "CResRiddle.h"
#include "CResRiddleInfos.h"
#include "CResRightWord.h"
#include "CResRightWordInfos.h"
#include "CResSentences.h"
#include "CResSentencesInfos.h"
#include "CResTextToText.h"
#include "CResTextToTextInfos.h"
#include "CResType18.h"
#include "CResType18Infos.h"
#include "CResVideoPicture.h"
#include "CResVideoPictureInfos.h"
#include "CResVideoQuestions.h"
#include "CResVideoQuestionsInfos.h"
#include "CResWordAssociation.h"
#include "CResWordAssociationInfos.h"
#include "CResWordBox.h"
#include "CResWordBoxInfos.h"
#include "CResWordOrder.h"
#include "CResWordOrderInfos.h"
#include "CDbConnection.h"
#include "CDbError.h"
#include "CDbVariant.h"
#include "CTestableData.h"
#include "DialogueFileWriter.h"
#include "Evt.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "FolderTree.h"
#include "LanguageTable.h"
#include "ResourceId.h"
#include "CXflList.h"
#include "PathMap.h"

namespace {

constexpr const char* kLessonName = "ANG10001";
constexpr int kContentLesson = 10001;
constexpr DWORD kLesson = 210001000;  // level 2, lesson 10001
constexpr time_t kStart = 1700000000;  // the recorded activity's start
constexpr DWORD kSemFamily = 10000;    // the words' semantic family

bool Fail(const char* what)
{
    std::fprintf(stderr, "examples_generator: %s\n", what);
    return false;
}

// Part 1 of the dialogue: question 1's first answer and question 2's first
// answer are the good ones; question 2 leads out of the part.
bool WriteLesson(const CString& lesson)
{
    using namespace dialoguefile;
    CreateDirectoryPath(lesson);
    Dialogue dialogue;
    dialogue.language = GetLanguageFromCode("ANG");
    dialogue.name = kLessonName;
    dialogue.title = "At the station";
    dialogue.questions = {
        {"Hello! Where is the station?", 1, 0, {}, {{"The station is there.", 2}, {"I have a ticket.", 2}}},
        {"Do you have a ticket?", 1, 0, {}, {{"Yes, I have a ticket.", 3}, {"The train is there.", 3}}},
    };
    if (!WriteBinaryFile(lesson + "cours.al", CString(Write(dialogue)), true) ||
        !WriteBinaryFile(lesson + CLessonsData::FICH_INFO_COMPRE, CString(GoodAnswers({{}, {1}, {1}})), true))
        return Fail("the lesson's dialogue is not written");
    CINIFile ini;
    ini.SetText("[general]\nlevel=2\n");
    if (!ini.Save(lesson + "cours.ini")) return Fail("the lesson's cours.ini is not written");
    return true;
}

bool WriteGlossary(const CString& folder)
{
    CGloV6Impl glossary;
    glossary.SetFolder(folder);
    const char* words[] = {"hello", "station", "ticket", "train"};
    std::vector<CGloFN> fns;
    std::vector<CGloWriting> writings;
    for (WORD id = 1; id <= 4; ++id) {
        CGloFN fn;
        fn.m_wId = id;
        fn.m_bKind = 1;
        fn.m_bLevel = 1;
        fn.m_wWritingId = WORD(1000 + id);
        fn.m_wSoundId = WORD(2000 + id);
        fn.m_SemFamilies = {kSemFamily + 100};  // one semantic family and its sub-family 100
        fns.push_back(fn);
        CGloWriting writing(fn.m_wWritingId);
        writing.m_strText.SetMultiByte(words[id - 1], 1252);
        writings.push_back(writing);
    }
    // The words of the lesson's texts: (code, FN).
    const std::pair<DWORD, WORD> uses[] = {
        {CContexte::MakeQuestionCode(1, 1), 1},           {CContexte::MakeQuestionCode(1, 5), 2},
        {CContexte::MakeLocutionCode(1, 1, 2), 2},        {CContexte::MakeLocutionCode(2, 1, 4), 3},
        {CContexte::MakeQuestionCode(2, 5), 3},           {CContexte::MakeLocutionCode(1, 2, 5), 3},
        {CContexte::MakeLocutionCode(2, 2, 2), 4},        {CContexte::MakeMysteriousPhraseCode(1, 1, 1), 1},
        {CContexte::MakeWordAssociationCode(1, 0, 1, 1), 2},
    };
    std::vector<CGloLink> links;
    for (const auto& [code, fn] : uses) {
        CGloLink link(kContentLesson, code);
        link.m_wFNId = fn;
        link.m_wWritingId = WORD(1000 + fn);
        link.m_wSoundId = WORD(2000 + fn);
        link.m_bFNFlag = 1;
        links.push_back(link);
    }
    glossary.AddFNs(fns);
    glossary.AddWritings(writings);
    glossary.AddLinks(links);
    return glossary.Save(false, nullptr) || Fail("the glossary is not written");
}

// The discipline's folders: its glossary, its grammar (resource numbers 1001
// and 1002 of course 0) and its lesson data.
CString GlossaryFolder(const CString& discipline) { return discipline + "C0000\\r0001001\\"; }
CString GrammarFolder(const CString& discipline) { return discipline + "C0000\\r0001002\\"; }

bool WriteContentIni(const CString& course)
{
    CINIFile ini;
    ini.SetText("[001]\nDiscipline=1\nType=0\nParam=14\n[002]\nDiscipline=2\nType=1\nParam=14");
    return ini.Save(course + "Content.ini") || Fail("Content.ini is not written");
}

bool WriteClassification(const CString& course)
{
    CClassV6Impl classification;
    classification.SetFolder(course + "Classes\\");
    CClassSemFamily family(kSemFamily);
    family.m_strName = u"Travel";
    family.m_wValue = 1;
    classification.AddSemanticFamilies({family});
    return (CreateDirectoryPath(course + "Classes\\") && classification.Save()) ||
           Fail("the classification is not written");
}

// The sample resources: resource 1 of course 0 in each type.
constexpr DWORD kResource = MakeResourceId(0, 1);
// The media list of the lesson's unit: unit 101 (lesson 10001) in bits 11 to 19.
constexpr DWORD kLessonMediaList = MakeResourceId(0, (101u << 11) | 1);

CxWTaggedString Tagged(const char16_t* text)
{
    CxWTaggedString tagged;
    tagged.m_Text = text;
    return tagged;
}

CxWcpString Caption(const char16_t* text)
{
    CxWcpString caption;
    caption.m_Text = text;
    return caption;
}

void AddTexts(CTaggedTextList& list, std::initializer_list<const char16_t*> texts)
{
    for (const char16_t* text : texts) *list.AddNew() = Tagged(text);
}

// Stores the resource as its type's file of the number (course 0) in the
// discipline.
bool WriteResource(const CString& discipline, CResource& resource, DWORD number = GetResourceNumber(kResource))
{
    resource.m_dwVersion = 1;
    const CString path = GetResourceFilePath(discipline, resource.GetTypeId(), MakeResourceId(0, number));
    return (CreateDirectoryPath(GetFileDir(path)) && SerializeFile(path, true, resource)) ||
           Fail("a resource file is not written");
}

// The media file of the reference in one quality folder: a few bytes that
// name it.
bool WriteMedia(const CString& discipline, const CMediaRef& media, BYTE quality)
{
    const CString path = media.GetExpectedPath(discipline, quality);
    CString bytes;
    bytes.Format("media kind %d of type %d, file %d, Q%d\n", int(media.m_byKind), int(media.m_wType),
                 static_cast<int>(GetResourceNumber(media.m_dwMediaId)), int(quality));
    return (CreateDirectoryPath(GetFileDir(path)) && WriteBinaryFile(path, bytes, true)) ||
           Fail("a media file is not written");
}

// Each reference's media file in each of its quality folders.
bool WriteMediaFiles(const CString& discipline,
                     std::initializer_list<std::pair<const CMediaRef*, std::vector<BYTE>>> files)
{
    for (const auto& [file, qualities] : files)
        for (BYTE quality : qualities)
            if (!WriteMedia(discipline, *file, quality)) return false;
    return true;
}

// The text-only types: a few words of the lesson each, in group 1.
bool WriteTextResources(const CString& discipline)
{
    CResWordAssociation association;
    association.m_byGroup = 1;
    AddTexts(association.m_First, {u"station", u"ticket"});
    AddTexts(association.m_Second, {u"where the train stops", u"what you show on the train"});

    CResWordOrder order;
    order.m_byGroup = 1;
    order.m_Sentence = Tagged(u"The station is there.");
    order.m_Phrases.Add("The station is there.");

    CResFillInTheBlanks blanks;
    blanks.m_byGroup = 1;
    AddTexts(blanks.m_Texts, {u"Yes, I have a ticket."});

    CResMysteriousPhrase phrase;
    phrase.m_byGroup = 1;
    phrase.m_Caption = Caption(u"Mysterious phrase");
    phrase.m_Title = Tagged(u"At the station");
    phrase.m_Text = Tagged(u"Hello! Where is the station?");

    CResRightWord rightWord;
    rightWord.m_byGroup = 1;
    rightWord.m_Text = Tagged(u"Do you have a ticket?");
    AddTexts(rightWord.m_Parts, {u"have", u"has"});

    CResGrammarExercise grammar;
    grammar.m_byGroup = 1;
    grammar.m_Caption = Caption(u"The present of have");
    grammar.m_Example.m_Text = Tagged(u"I have a ticket.");
    AddTexts(grammar.m_Example.m_Texts, {u"have"});
    CGrammarExercisePart* part = grammar.m_Parts.AddNew();
    part->m_Text = Tagged(u"Do you have a ticket?");
    AddTexts(part->m_Texts, {u"have"});

    CResWordBox box;
    box.m_byGroup = 1;
    box.m_Caption = Caption(u"Word box");
    box.m_Box.m_Text = Tagged(u"station ticket train");
    AddTexts(box.m_Box.m_Words, {u"station", u"ticket", u"train"});
    CWordBoxItem* item = box.m_Items.AddNew();
    item->m_Text = Tagged(u"The train is there.");
    AddTexts(item->m_Words, {u"train"});

    CResTextToText textToText;
    textToText.m_byGroup = 1;
    textToText.m_Caption = Caption(u"Questions and answers");
    CTextToTextPart* question = textToText.m_Parts.AddNew();
    question->m_Text = Tagged(u"Hello! Where is the station?");
    CTextToTextEntry* answer = question->m_Entries.AddNew();
    answer->m_Text = Tagged(u"The station is there.");
    answer->m_Values.Add(1);

    CResGrammaticalNature nature;
    nature.m_byGroup = 1;
    nature.m_dwValue = 1;
    nature.m_Text = Tagged(u"ticket");

    CResType18 type18;
    type18.m_byGroup = 1;
    type18.m_dwValue = 1;

    for (CResource* resource : std::initializer_list<CResource*>{&association, &order, &blanks, &phrase, &rightWord,
                                                                 &grammar, &box, &textToText, &nature, &type18})
        if (!WriteResource(discipline, *resource)) return false;
    return true;
}

// The media types: media item 1 (a sound in Q1 to Q3); a dictation of a
// sentence linked to it and one with its own sound (in Q2 only); a media
// list of one item naming media item 1, with a video (in Q3 only) and a
// picture (in Q1 only), and a part in each part list.
bool WriteMediaResources(const CString& discipline)
{
    CResMedia1005 media;
    media.m_dwReference = GetResourceNumber(kResource);
    media.m_Media = CMediaRef(CMediaRef::KIND_SOUND, CResMedia1005::TYPE_ID, kResource);
    media.m_Text = Tagged(u"The station is there.");
    media.m_Translations.Add(GetLanguageFromCode("FRA"))->m_Text = u"La gare est l\u00e0.";
    media.m_strFurtherText = "station";

    CResDictation dictation;
    dictation.m_byGroup = 1;
    dictation.m_Caption = Caption(u"Dictation");
    CDictationSentence* linked = dictation.m_Sentences.AddNew();
    linked->m_dwMediaResource = GetResourceNumber(kResource);
    AddTexts(linked->m_Parts, {u"The station is there."});
    CDictationSentence* own = dictation.m_Sentences.AddNew();
    own->m_Media = CMediaRef(CMediaRef::KIND_SOUND, CResDictation::TYPE_ID, MakeResourceId(0, 2));
    AddTexts(own->m_Parts, {u"I have a ticket."});

    CResMediaList list;
    list.m_byGroup = 1;
    CResMediaListItem* item = list.m_Items.AddNew();
    item->m_MediaItem.m_dwReference = GetResourceNumber(kResource);
    item->m_MediaItem.m_byReference = 1;
    *item->m_MediaRefs.AddNew() = CMediaRef(CMediaRef::KIND_VIDEO, CResMediaList::TYPE_ID, kResource);
    *item->m_MediaRefs.AddNew() = CMediaRef(CMediaRef::KIND_PICTURE, CResMediaList::TYPE_ID, kResource);
    for (CResMediaListPartList* parts : {&item->m_FirstParts, &item->m_SecondParts}) {
        CResMediaListPart* part = parts->AddNew();
        part->m_wValue = parts == &item->m_FirstParts ? 1 : 2;
        CResMedia1005* named = part->m_MediaItems.AddNew();
        named->m_dwReference = GetResourceNumber(kResource);
        named->m_byReference = 1;
    }

    if (!WriteMediaFiles(discipline, {{&media.m_Media, {1, 2, 3}},
                                      {&own->m_Media, {2}},
                                      {item->m_MediaRefs.GetAt(0), {3}},
                                      {item->m_MediaRefs.GetAt(1), {1}}}))
        return false;
    // The same list again as the media list of the lesson's unit: its
    // number carries the lesson (101 in bits 11 to 19: lesson 10001), so that
    // an exported package takes the lesson's data with it.
    return WriteResource(discipline, media) && WriteResource(discipline, dictation) && WriteResource(discipline, list) &&
           WriteResource(discipline, list, kLessonMediaList);
}

// A tag of kind 3 that names a resource of the course by its type (in a
// question text: paragraph << 16 | type) and its number.
CxWTag Link(DWORD type, DWORD number) { return CxWTag(3, LONGLONG((ULONGLONG(number) << 32) | type)); }

// The picture and video types: a video with one paragraph (video in Q3, its
// picture in Q1 to Q3) and the video questions on that paragraph, each
// naming the other; a picture and word association (picture in Q2); a
// cultural card; a picture with two positions (picture in Q3) and the
// exercise on both; a patchwork of a picture (Q1) and a sound (Q2); a
// picture of the collection (Q1) with two keywords, linked to the picture
// with positions.
bool WritePictureResources(const CString& discipline)
{
    const DWORD number = GetResourceNumber(kResource);

    CResVideoPicture video;
    video.m_Tags.Add(Link(CResVideoQuestions::TYPE_ID, number));
    CVideoParagraph* paragraph = video.m_Paragraphs.AddNew();
    paragraph->m_Text = Tagged(u"Hello! Where is the station?");
    paragraph->m_Translations.Add(GetLanguageFromCode("FRA"))->m_Text = u"Bonjour ! O\u00f9 est la gare ?";
    video.m_Video = CMediaRef(CMediaRef::KIND_VIDEO, CResVideoPicture::TYPE_ID, kResource);
    video.m_Title = Caption(u"At the station");
    video.m_Picture = CMediaRef(CMediaRef::KIND_PICTURE, CResVideoPicture::TYPE_ID, kResource);

    CResVideoQuestions questions;
    questions.m_byGroup = 1;
    questions.m_Tags.Add(Link(CResVideoPicture::TYPE_ID, number));
    CVideoQuestion* question = questions.m_Questions.AddNew();
    question->m_Question = Tagged(u"What does the traveller ask?");
    question->m_Question.m_Tags.Add(Link((1 << 16) | CResVideoPicture::TYPE_ID, number));  // paragraph 1
    AddTexts(question->m_FirstAnswers, {u"Where the station is."});
    AddTexts(question->m_SecondAnswers, {u"Where the train is."});

    CResPictureWordAssociation association;
    association.m_byGroup = 1;
    AddTexts(association.m_Texts, {u"station", u"ticket"});
    association.m_Strings.Add("station");
    association.m_Media = CMediaRef(CMediaRef::KIND_PICTURE, CResPictureWordAssociation::TYPE_ID, kResource);

    CResCulturalCard card;
    card.m_byGroup = 1;
    CCulturalCardEntry* entry = card.m_EntriesA.AddNew();
    entry->m_dwKey = 1;
    entry->m_Values.Add(1);
    card.m_EntriesB.AddNew()->m_dwKey = 2;

    CResMedia1006 positions;
    positions.m_Picture = CMediaRef(CMediaRef::KIND_PICTURE, CResMedia1006::TYPE_ID, kResource);
    const std::pair<DWORD, const char16_t*> labels[] = {{1, u"station"}, {2, u"train"}};
    for (const auto& [id, label] : labels) {
        CPicturePosition* position = positions.m_Positions.AddNew(id);
        position->m_Label.m_Text = label;
        position->m_dwFirst = 10 * id;
        position->m_dwSecond = 20;
    }
    positions.m_Text.m_Text = u"At the station";
    positions.m_Strings.Add("station");

    CResPicturePositions exercise;
    exercise.m_byGroup = 1;
    exercise.m_dwValue = 1;
    exercise.m_dwPicture = number;
    exercise.m_Positions.Add(1);
    exercise.m_Positions.Add(2);
    exercise.m_Strings.Add("Where is the station?");

    CResPatchWork patchwork;
    patchwork.m_byGroup = 1;
    patchwork.m_dwValue = 1;
    CPatchWorkPiece* picture = patchwork.m_Pieces.AddNew();
    picture->m_Media = CMediaRef(CMediaRef::KIND_PICTURE, CResPatchWork::TYPE_ID, kResource);
    picture->m_Text = Tagged(u"station");
    CPatchWorkPiece* sound = patchwork.m_Pieces.AddNew();
    sound->m_Media = CMediaRef(CMediaRef::KIND_SOUND, CResPatchWork::TYPE_ID, MakeResourceId(0, 2));
    sound->m_Text = Tagged(u"train");

    CResPictures pictures;
    pictures.m_byGroup = 1;
    pictures.m_Tags.Add(Link(CResMedia1006::TYPE_ID, number));
    pictures.m_FirstText = Tagged(u"The station");
    pictures.m_FirstTranslations.Add(GetLanguageFromCode("FRA"))->m_Text = u"La gare";
    pictures.m_SecondText = Tagged(u"Trains stop here.");
    pictures.m_ThirdText = Tagged(u"Buy your ticket here.");
    pictures.m_Picture = CMediaRef(CMediaRef::KIND_PICTURE, CResPictures::TYPE_ID, kResource);
    pictures.m_FourthText = Tagged(u"Travel");
    AddTexts(pictures.m_Keywords, {u"Station", u"train"});

    if (!WriteMediaFiles(discipline, {{&video.m_Video, {3}},
                                      {&video.m_Picture, {1, 2, 3}},
                                      {&association.m_Media, {2}},
                                      {&positions.m_Picture, {3}},
                                      {&picture->m_Media, {1}},
                                      {&sound->m_Media, {2}},
                                      {&pictures.m_Picture, {1}}}))
        return false;
    for (CResource* resource : std::initializer_list<CResource*>{&video, &questions, &association, &card, &positions,
                                                                 &exercise, &patchwork, &pictures})
        if (!WriteResource(discipline, *resource)) return false;
    return true;
}

// Phonetics and sentences on media item 1; a riddle of two clues, one with
// a picture (Q2), linked to the picture of the collection; a composition
// with a video (Q3) and a picture (Q1).
bool WriteGroupResources(const CString& discipline)
{
    const DWORD number = GetResourceNumber(kResource);

    CResPhonetics phonetics;
    phonetics.m_byGroup = 1;
    phonetics.m_RuleName = Tagged(u"The sound of \"tion\"");
    CPhoneticsWord* word = phonetics.m_Words.AddNew();
    word->m_Text = Tagged(u"station");
    word->m_FirstWord.m_Text = u"station";
    word->m_SecondWord.m_Text = u"sta-tion";
    CResMedia1005* said = word->m_Media.AddNew();
    said->m_dwReference = number;
    said->m_byReference = 1;

    CResSentences sentences;
    sentences.m_byGroup = 1;
    CResMedia1005* sentence = sentences.m_Sentences.AddNew();
    sentence->m_dwReference = number;
    sentence->m_byReference = 1;

    CResRiddle riddle;
    riddle.m_byFirstGroup = 1;
    riddle.m_bySecondGroup = 1;
    riddle.m_Tags.Add(Link(CResPictures::TYPE_ID, number));
    riddle.m_Caption = Caption(u"Riddle");
    riddle.m_FirstText = Tagged(u"What am I?");
    riddle.m_SecondText = Tagged(u"A station");
    CRiddleClue* shown = riddle.m_Clues.AddNew();
    shown->m_Text = Tagged(u"Trains stop at me.");
    shown->m_Media = CMediaRef(CMediaRef::KIND_PICTURE, CResRiddle::TYPE_ID, kResource);
    riddle.m_Clues.AddNew()->m_Text = Tagged(u"You buy your ticket in me.");

    CResComposition composition;
    composition.m_byGroup = 1;
    composition.m_dwValue = 1;
    composition.m_wFirstNumber = 1;
    composition.m_wSecondNumber = 2;
    composition.m_FirstText = Caption(u"A postcard");
    composition.m_SecondText = Caption(u"Write to a friend about your journey.");
    composition.m_Texts.AddCopy(Caption(u"station"));
    composition.m_FirstArrays.AddNew()->AddCopy(Caption(u"ticket"));
    *composition.m_Media.AddNew() = CMediaRef(CMediaRef::KIND_VIDEO, CResComposition::TYPE_ID, kResource);
    *composition.m_Media.AddNew() = CMediaRef(CMediaRef::KIND_PICTURE, CResComposition::TYPE_ID, kResource);
    composition.m_TaggedText = Tagged(u"Dear friend,");

    if (!WriteMediaFiles(discipline, {{&shown->m_Media, {2}},
                                      {composition.m_Media.GetAt(0), {3}},
                                      {composition.m_Media.GetAt(1), {1}}}))
        return false;
    for (CResource* resource : std::initializer_list<CResource*>{&phonetics, &sentences, &riddle, &composition})
        if (!WriteResource(discipline, *resource)) return false;
    return true;
}

// The named group entries of a discipline, (number, group, English name),
// in display order, each with its picture (Q1).
bool WriteNamedGroups(const CString& discipline,
                      std::initializer_list<std::tuple<DWORD, BYTE, const char16_t*>> entries)
{
    DWORD order = 0;
    for (const auto& [number, group, name] : entries) {
        CResMedia2000 entry;
        entry.m_byGroup = group;
        entry.m_dwOrder = order += 10;
        entry.m_Names.Add(GetLanguageFromCode("ANG"))->m_Text = name;
        entry.m_Media = CMediaRef(CMediaRef::KIND_PICTURE, CResMedia2000::TYPE_ID, MakeResourceId(0, number));
        if (!WriteMediaFiles(discipline, {{&entry.m_Media, {1}}}) || !WriteResource(discipline, entry, number))
            return false;
    }
    return true;
}

// The info files of the twenty-six types, each written by its list's
// Generate from the discipline's resource files (that of type 40 writes
// r0001005.ari too).
bool WriteResourceInfos(const CString& discipline)
{
    using Generate = bool (*)(const CString&, const CString&);
    const Generate writers[] = {
        CResWordAssociationInfos::Generate, CResWordOrderInfos::Generate, CResFillInTheBlanksInfos::Generate,
        CResMysteriousPhraseInfos::Generate, CResDictationInfos::Generate, CResRightWordInfos::Generate,
        CResVideoQuestionsInfos::Generate, CResPictureWordAssociationInfos::Generate, CResPhoneticsInfos::Generate,
        CResGrammarExerciseInfos::Generate, CResWordBoxInfos::Generate, CResCompositionInfos::Generate,
        CResTextToTextInfos::Generate, CResGrammaticalNatureInfos::Generate, CResCulturalCardInfos::Generate,
        CResType18Infos::Generate, CResPicturePositionsInfos::Generate, CResPatchWorkInfos::Generate,
        CResRiddleInfos::Generate, CResSentencesInfos::Generate, CResMediaListInfos::Generate,
        CResPicturesInfos::Generate, CResMedia1006Infos::Generate, CResVideoPictureInfos::Generate,
        CResMedia2000Infos::Generate,
    };
    for (Generate generate : writers)
        if (!generate(discipline, discipline)) return Fail("an info file of the resources is not written");
    return true;
}

// A date of the packages' rows: local wall time, the same in every zone.
CDbVariant Date(int year, int month, int day, int hour, int minute)
{
    double date = 0;
    static_cast<void>(DbDateFromParts({year, month, day, hour, minute, 0}, &date));
    return CDbVariant::Date(date);
}

// The discipline's Content.mdb: an empty SQLite file made through the layer,
// t_Identifiers as the wrapper makes it on opening, the package tables by
// their schema texts, then the rows as bound values, each package resource
// as (package, type, resource): package 1 holds the lesson's media list, the
// dictation and the media item, package 2 the word association and the word
// order.
bool WriteContentDatabase(const CString& discipline)
{
    CString connect;
    if (!CContentDatabase::ConnectionText(discipline, &connect)) return Fail("no connection text for Content.mdb");
    // A database already there is made anew.
    const CString file = discipline + CContentDatabase::FILE_NAME;
    if (PathFileExists(file) && !DeleteFile(file)) return Fail("the old Content.mdb cannot be removed");
    try {
        CDbConnection::CreateDatabase(connect);
    } catch (const CDbError& e) {
        std::fprintf(stderr, "examples_generator: %s\n", e.what());
        return Fail("Content.mdb cannot be made");
    }
    CContentDatabase database;
    if (!database.Open(connect, "", "", false)) return Fail("Content.mdb does not open");
    const BYTE english = GetLanguageFromCode("ANG");
    const BYTE french = GetLanguageFromCode("FRA");
    constexpr int kName = 1;  // the data type of a package's name
    using V = CDbVariant;
    const struct {
        const WCHAR* statement;
        std::vector<CDbVariant> values;
    } rows[] = {
        {CContentDatabase::CREATE_PACKAGES, {}},
        {CContentDatabase::CREATE_TRANSLATIONS, {}},
        {CContentDatabase::CREATE_PACKAGES_RESOURCES, {}},
        {u"INSERT INTO t_Packages VALUES (?,?,?,?)", {V::I4(1), Date(2024, 3, 1, 10, 0), V::I4(3), V::I4(100)}},
        {u"INSERT INTO t_Packages VALUES (?,?,?,?)", {V::I4(2), Date(2024, 3, 15, 16, 30), V::I4(1), V::I4(101)}},
        {u"INSERT INTO t_Translations VALUES (?,?,?,?)", {V::I4(100), V::I4(english), V::I4(kName), V::Text(u"At the station")}},
        {u"INSERT INTO t_Translations VALUES (?,?,?,?)", {V::I4(100), V::I4(french), V::I4(kName), V::Text(u"\u00c0 la gare")}},
        {u"INSERT INTO t_Translations VALUES (?,?,?,?)", {V::I4(101), V::I4(english), V::I4(kName), V::Text(u"On the train")}},
        {u"INSERT INTO t_Translations VALUES (?,?,?,?)",
         {V::I4(101), V::I4(french), V::I4(kName), V::Text(u"L'arriv\u00e9e du train")}},
        {u"INSERT INTO t_PackagesResources VALUES (?,?,?)", {V::I4(1), V::I4(CResMediaList::TYPE_ID), V::I4(kLessonMediaList)}},
        {u"INSERT INTO t_PackagesResources VALUES (?,?,?)", {V::I4(1), V::I4(CResDictation::TYPE_ID), V::I4(kResource)}},
        {u"INSERT INTO t_PackagesResources VALUES (?,?,?)", {V::I4(1), V::I4(CResMedia1005::TYPE_ID), V::I4(kResource)}},
        {u"INSERT INTO t_PackagesResources VALUES (?,?,?)", {V::I4(2), V::I4(CResWordAssociation::TYPE_ID), V::I4(kResource)}},
        {u"INSERT INTO t_PackagesResources VALUES (?,?,?)", {V::I4(2), V::I4(CResWordOrder::TYPE_ID), V::I4(kResource)}},
    };
    for (const auto& row : rows) {
        if (!database.Execute(row.statement, row.values)) {
            std::fprintf(stderr, "examples_generator: %s\n", database.m_strError.c_str());
            return Fail("Content.mdb is not filled");
        }
    }
    return database.Close() || Fail("Content.mdb does not close");
}

bool WriteCourse(const CString& course, const CString& lesson)
{
    const CString discipline = course + "D001\\";
    // A lesson set already there would be kept as it stands: start afresh.
    DeleteFolderTree(discipline + "Diag", false);
    CreateDirectoryPath(discipline + "Diag\\");
    CreateDirectoryPath(GlossaryFolder(discipline));
    CreateDirectoryPath(GrammarFolder(discipline));
    CreateDirectoryPath(course + "D002\\");
    if (!WriteContentIni(course) || !WriteClassification(course) || !WriteGlossary(GlossaryFolder(discipline)))
        return false;
    CGramV6Impl grammar;
    grammar.SetFolder(GrammarFolder(discipline));
    if (!grammar.Save()) return Fail("the grammar is not written");

    // The resources with the discipline's two named entries (groups 1 and
    // 2), and their info files; D002's one named entry and its info file.
    const CString listed = course + "D002\\";
    if (!WriteTextResources(discipline) || !WriteMediaResources(discipline) || !WritePictureResources(discipline) ||
        !WriteGroupResources(discipline) ||
        !WriteNamedGroups(discipline, {{1, 1, u"At the station"}, {2, 2, u"On the train"}}) ||
        !WriteResourceInfos(discipline) || !WriteContentDatabase(discipline) ||
        !WriteNamedGroups(listed, {{1, 1, u"Business English"}}))
        return false;
    if (!CResMedia2000Infos::Generate(listed, listed)) return Fail("the named entries of D002 are not written");

    CGloV6Impl glossary;
    if (!glossary.Load(GlossaryFolder(discipline)) || !grammar.Load(GrammarFolder(discipline)))
        return Fail("the glossary and grammar do not load");
    CLessonsData store;
    if (!store.CreateLessonData(GetLanguageFromCode("ANG"), lesson, discipline, &glossary, &grammar))
        return Fail("the lesson's items are not made");
    CTestableData testable;
    if (!testable.Load(discipline, &glossary, &grammar)) return Fail("the testable data do not load");
    if (testable.GetLessonSetID({kLesson}) == 0xFFFFFFFF) return Fail("the lesson set is not written");
    return true;
}

std::string Field(DWORD value) { return std::to_string(value) + ";"; }

// The text record of an event: type, timestamp, then the fields.
std::string Record(WORD type, time_t at, const std::vector<DWORD>& fields)
{
    std::string text = Field(type) + Field(static_cast<DWORD>(at));
    for (DWORD value : fields) text += Field(value);
    return text + "\x7f";
}

// The text records of dialogue 1 with speech recognition, in the settings the
// engine gives for it (recognition on at threshold 3, questions and answers
// shown, translation possible): question 1 said with a poor score, question 2
// said well, which ends the part.
bool WriteActivity(const CString& discipline, const CString& file)
{
    CGloV6Impl glossary;
    CGramV6Impl grammar;
    CLessonsData lessons;
    if (!glossary.Load(GlossaryFolder(discipline)) || !grammar.Load(GrammarFolder(discipline)) ||
        !lessons.Load(GetLanguageFromCode("ANG"), discipline, 0, &glossary, &grammar))
        return Fail("the course written does not load");
    const CActItem* item = nullptr;
    if (!lessons.GetActivityItem(kLesson, CDiagActTypes::Dialogue, 1, &item, nullptr) || !item)
        return Fail("dialogue 1 is not in the course written");
    // The sentence id of an answer's first part.
    DWORD sentences[3][3] = {};
    for (BYTE q = 1; q <= 2; ++q)
        for (BYTE a = 1; a <= 2; ++a) {
            const CActItem* sentence = nullptr;
            if (!lessons.GetActivityItem(kLesson, CDiagActTypes::SentencePronunciation, WORD(q * 100 + a * 10 + 1),
                                         &sentence, nullptr) ||
                !sentence)
                return Fail("an answer's sentence is not in the course written");
            sentences[q][a] = CLessonsData::GetExerciseIdV6(sentence);
        }
    const Evt::DebutDialogue start;
    const Evt::QuestionDialogue question;
    const Evt::ReponseDialogue answer;
    const Evt::FinItem end;
    // The item's eight fields (id, resource type, chrono, its length, tooltip,
    // translation, recognition, its threshold), the dialogue's four (questions
    // shown, answers shown, comprehension, wrong answers allowed).
    std::string text =
        Record(start.GetType(), kStart, {CLessonsData::GetExerciseIdV6(item), 0, 0, 0, 0, 1, 1, 3, 1, 1, 0, 0});
    // A question: its number, the answers' sentences (count first), the good one's index.
    text += Record(question.GetType(), kStart + 20, {1, 2, sentences[1][1], sentences[1][2], 0});
    // An answer said: its number, its part, the recognition score.
    text += Record(answer.GetType(), kStart + 45, {1, 1, 2});
    text += Record(question.GetType(), kStart + 60, {2, 2, sentences[2][1], sentences[2][2], 0});
    text += Record(answer.GetType(), kStart + 90, {1, 1, 4});
    text += Record(end.GetType(), kStart + 180, {});
    // Read back: each record must give its event.
    const char* cursor = text.c_str();
    while (*cursor) {
        Evt::Base* event = Evt::Base::ReadFromText(&cursor);
        if (!event) return Fail("the activity's records do not read back");
        delete event;
    }
    return WriteBinaryFile(file, CString(text), true) || Fail("the activity file cannot be made");
}

}  // namespace

// root + "course.xfl": every file of root's course/ but the two whose bytes
// change with each writing, sorted, paths relative to root.
bool WriteFileList(const CString& root)
{
    namespace fs = std::filesystem;
    const fs::path base = MapPath(root.c_str());
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(base / "course", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file() || name == "Content.mdb" || name == "CRCFile.ini") continue;
        files.push_back(it->path().lexically_relative(base).string());
    }
    if (ec) return false;
    std::sort(files.begin(), files.end());
    CXflList list;
    list.m_name = "Sample course";
    list.m_date = CTime(static_cast<std::int64_t>(1709287200));  // 2024-03-01 10:00:00 UTC
    list.m_relative = true;
    for (std::string path : files) {
        CxCRC32 crc;
        crc.m_dwCrc = 0;
        const std::string linux = (base / path).string();
        if (!ComputeFileCrc(crc, linux.c_str(), 0)) return false;
        const DWORD size = static_cast<DWORD>(fs::file_size(linux));
        std::replace(path.begin(), path.end(), '/', '\\');
        list.m_crcs.Add(crc.m_dwCrc);
        list.m_sizes.Add(size);
        list.m_paths.Add(path.c_str());
        list.m_totalSize += size;
    }
    return list.Save(root + "course.xfl");
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: examples_generator <examples folder>\n");
        return 2;
    }
    CString root = argv[1];
    if (root.Right(1) != "\\" && root.Right(1) != "/") root += "\\";
    const CString course = root + "course\\";
    const CString lesson = root + "lessons\\" + kLessonName + "\\";
    CreateDirectoryPath(root + "learner\\Diag\\");
    if (!WriteLesson(lesson) || !WriteCourse(course, lesson) ||
        !WriteActivity(course + "D001\\", root + "learner\\Activity.evt") || !WriteFileList(root) ||
        !WriteSampleMail(root))
        return 1;
    std::printf("examples written in %s\n", argv[1]);
    return 0;
}
