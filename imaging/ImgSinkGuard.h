// Held by a writer for the length of its work on a sink: when the writer
// leaves by an exception, the sink is told to drop what it was given
// (ImgDataSink::Discard), so that a file created by name keeps its old
// content; a writer that finishes commits the sink through it, so that its
// result is the commit's. Not exported.
#pragma once

#include "Export.h"

#include <exception>

#include "CException.h"
#include "Img.h"
#include "ImgData.h"

class VELMORA_EXPORT ImgSinkGuard {
public:
    explicit ImgSinkGuard(ImgDataSink& sink) : _sink(sink), _unwinding(std::uncaught_exceptions()) {}
    ~ImgSinkGuard()
    {
        if (std::uncaught_exceptions() > _unwinding) _sink.Discard();
    }
    // Commits the sink (ImgDataSink::Commit); a commit that fails is the
    // writer's failure code.
    void Commit(unsigned char failureCode) const
    {
        try {
            _sink.Commit();
        } catch (const CFileException&) {
            throw Img::Exception(failureCode);
        }
    }
    ImgSinkGuard(const ImgSinkGuard&) = delete;
    ImgSinkGuard& operator=(const ImgSinkGuard&) = delete;

private:
    ImgDataSink& _sink;
    int _unwinding;  // exceptions in flight when the writer began
};
