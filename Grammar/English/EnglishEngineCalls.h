// The four calls of the English grammar engine and the buffer fields the
// English corrector and the engine library agree on. Pointer fields are 8
// bytes.
#pragma once

#include <cstddef>

extern "C" {
// mode 1; the init and user buffers the corrector filled. 0, or -12 when the
// engine was already started in this process.
using GinitFunction = int (*)(int mode, void* initBuffer, void* userBuffer);
// Analyses the sentence at position of text (size bytes with its NUL);
// writes its length to *analysed and its messages to the user buffer.
using GCSFunction = int (*)(char* text, int size, int flag, int position, int* analysed, void* userBuffer);
// kind 1: the explanation of message into the request record; kind 2:
// releases it.
using GmessageFunction = int (*)(int kind, void* message, void* request, void* userBuffer);
// Ends one start of the engine: 0, or -60 when it was not started.
using GtermFunction = int (*)(int a, int b, int* results, void* userBuffer);
}

namespace EnglishEngine {

constexpr size_t kInitBufferSize = 404;
constexpr size_t kUserBufferSize = 10904;
constexpr size_t kMainFileBlockSize = 268;
constexpr size_t kRequestSize = 24;

// Init buffer.
constexpr size_t kInitFirstPointer = 0;
constexpr size_t kInitByte266 = 266;
constexpr size_t kInitBlockList = 268;   // up to 11 block pointers, null-ended
constexpr size_t kInitBlockListEnd = 276;
constexpr size_t kInitMaxBlocks = 11;
constexpr size_t kInitByte400 = 400;
// Main-file block: the data file name's pointer, then the module folder.
constexpr size_t kBlockFolder = 8;
constexpr size_t kBlockFolderRoom = kMainFileBlockSize - kBlockFolder;

// User buffer.
constexpr size_t kUserDialect = 4;
constexpr int kDialectAmerican = 128;
constexpr int kDialectBritish = 64;
constexpr int kDialectBritishIze = 32;
constexpr size_t kUserMessageList = 10636;  // message pointers, null-ended
constexpr size_t kMaxMessages = 32;

// A message.
constexpr size_t kMessageClass = 12;
constexpr size_t kMessageOffset = 32;
constexpr size_t kMessageLength = 36;

// The request record.
constexpr size_t kRequestExplanation = 12;

}  // namespace EnglishEngine
