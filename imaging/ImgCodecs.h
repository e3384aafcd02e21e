// The readers and writers of Rasterly. A reader fills an Img from a source
// and, given an EncodingOptions record (it may be null), reports how the data
// was stored; a writer writes an Img to a sink as the record asks. Every
// failure is an Img::Exception: 6 unreadable data (stream failures while
// reading included), 7 a write that failed (6 for the GIF writer), 8 a named
// file that would not open, 3 or 4 from Img::Create. A writer that fails
// discards its sink's new bytes (ImgDataSink::Discard). The codec objects
// hold nothing.
#pragma once

#include "AnyDecoder.h"
#include "BmpCodec.h"
#include "GIFCodec.h"
#include "JPegCodec.h"
#include "PCXCodec.h"
#include "PNGCodec.h"
