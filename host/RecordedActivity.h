// The learner's recorded activity (Activity.evt): the text records of its
// events, read whole before anything is analysed.
#pragma once

#include <string>

#include "CArray.h"
#include "CString.h"
#include "EvtBase.h"

class RecordedActivity {
public:
    RecordedActivity() = default;
    RecordedActivity(const RecordedActivity&) = delete;
    RecordedActivity& operator=(const RecordedActivity&) = delete;
    ~RecordedActivity();

    // Reads the file at path; "" when every record reads, else why not, naming
    // the record ("event 3 (from byte 52): it is cut short ..."), the events
    // then none. shown is the file as the person knows it.
    std::string Read(const CString& path, const std::string& shown);

    CArray<Evt::Base*, Evt::Base*> events;

private:
    void Clear();
};
