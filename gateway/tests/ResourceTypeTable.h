// The resource types of the tests and the fuzz target, in one table: the
// type id and a maker of an empty resource of the type. New types go at the
// end: the first byte of the fuzz corpus's inputs is an index into
// AllResourceTypes (the text-only types, then those with media, then the
// videos and pictures).
#pragma once

#include <memory>
#include <vector>

#include "CResDictation.h"
#include "CResFillInTheBlanks.h"
#include "CResGrammarExercise.h"
#include "CResGrammaticalNature.h"
#include "CResMedia1005.h"
#include "CResMediaList.h"
#include "CResMysteriousPhrase.h"
#include "CResRightWord.h"
#include "CResTextToText.h"
#include "CResType18.h"
#include "CResWordAssociation.h"
#include "CResWordBox.h"
#include "CResWordOrder.h"
#include "CResCulturalCard.h"
#include "CResMedia1006.h"
#include "CResPatchWork.h"
#include "CResPicturePositions.h"
#include "CResPictureWordAssociation.h"
#include "CResVideoPicture.h"
#include "CResVideoQuestions.h"
#include "CResource.h"
#include "Types.h"
// Pictures, phonetics, sentences, riddle, composition, named group entry.
#include "CResComposition.h"
#include "CResMedia2000.h"
#include "CResPhonetics.h"
#include "CResPictures.h"
#include "CResRiddle.h"
#include "CResSentences.h"

struct ResourceType {
    DWORD id;
    std::unique_ptr<CResource> (*make)();
};

template <typename R>
std::unique_ptr<CResource> MakeResource()
{
    return std::make_unique<R>();
}

inline const std::vector<ResourceType>& ResourceTypes()
{
    static const std::vector<ResourceType> types = {
        {1, MakeResource<CResWordAssociation>},
        {2, MakeResource<CResWordOrder>},
        {3, MakeResource<CResFillInTheBlanks>},
        {4, MakeResource<CResMysteriousPhrase>},
        {7, MakeResource<CResRightWord>},
        {12, MakeResource<CResGrammarExercise>},
        {13, MakeResource<CResWordBox>},
        {15, MakeResource<CResTextToText>},
        {16, MakeResource<CResGrammaticalNature>},
        {18, MakeResource<CResType18>},
    };
    return types;
}

// The types with media.
inline const std::vector<ResourceType>& MediaResourceTypes()
{
    static const std::vector<ResourceType> types = {
        {5, MakeResource<CResDictation>},
        {40, MakeResource<CResMediaList>},
        {1005, MakeResource<CResMedia1005>},
    };
    return types;
}

// The videos and the pictures.
inline const std::vector<ResourceType>& PictureVideoResourceTypes()
{
    static const std::vector<ResourceType> types = {
        {8, MakeResource<CResVideoQuestions>},
        {1003, MakeResource<CResVideoPicture>},
        {9, MakeResource<CResPictureWordAssociation>},
        {17, MakeResource<CResCulturalCard>},
        {19, MakeResource<CResPicturePositions>},
        {20, MakeResource<CResPatchWork>},
        {1006, MakeResource<CResMedia1006>},
    };
    return types;
}

// The pictures with their word index, phonetics, sentences, riddle,
// composition and named group entry.
inline const std::vector<ResourceType>& GroupResourceTypes()
{
    static const std::vector<ResourceType> types = {
        {1010, MakeResource<CResPictures>},   {10, MakeResource<CResPhonetics>},
        {28, MakeResource<CResSentences>},    {21, MakeResource<CResRiddle>},
        {14, MakeResource<CResComposition>},  {2000, MakeResource<CResMedia2000>},
    };
    return types;
}

// Every type: the text-only ones, then those with media, then the videos and
// pictures, then the group types.
inline const std::vector<ResourceType>& AllResourceTypes()
{
    static const std::vector<ResourceType> types = [] {
        std::vector<ResourceType> all = ResourceTypes();
        all.insert(all.end(), MediaResourceTypes().begin(), MediaResourceTypes().end());
        all.insert(all.end(), PictureVideoResourceTypes().begin(), PictureVideoResourceTypes().end());
        all.insert(all.end(), GroupResourceTypes().begin(), GroupResourceTypes().end());
        return all;
    }();
    return types;
}

inline std::unique_ptr<CResource> MakeResourceOfType(DWORD id)
{
    for (const ResourceType& t : AllResourceTypes())
        if (t.id == id) return t.make();
    return nullptr;
}
