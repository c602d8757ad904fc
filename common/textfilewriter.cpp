#include "common/textfilewriter.h"

#include <algorithm>

namespace {

// Encoded bytes are collected up to about this size before they go to the file: few system
// calls, little memory.
constexpr qsizetype flushSize = 64 * 1024;
// Text is encoded in slices of this many UTF-16 units, so the collected bytes never grow far
// beyond flushSize whatever one append() hands over.
constexpr qsizetype sliceSize = 16 * 1024;

} // namespace

TextFileWriter::TextFileWriter(const QString &path)
    : file(path)
{
}

TextFileWriter::~TextFileWriter()
{
    // Closed through a cancelled commit, not left to the save file's destructor: where the
    // file is written in place, that destructor removes the user's file itself in some Qt
    // versions.
    if (file.isOpen())
        discard();
}

bool TextFileWriter::open()
{
    // A file the user may write in a folder where they may not (no temporary file there)
    // is written in place rather than not at all; only then can a failure leave it partly
    // written.
    file.setDirectWriteFallback(true);
    // Unbuffered, because the bytes are collected here: a short write then shows up where it
    // happens and is retried, and the retry fails with the system's reason ("No space left
    // on device", "File too large"). Behind the device's own buffer a short write is only
    // reported as an unknown error. Line ends are translated here too, so no text mode.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file.errorString());
        return false;
    }
    pending.reserve(flushSize + 5 * sliceSize);
    return true;
}

bool TextFileWriter::append(QStringView text)
{
    while (!failed && !text.isEmpty()) {
        const QStringView slice = text.first(std::min(text.size(), sliceSize));
        text = text.sliced(slice.size());
        encode(slice);
        if (pending.size() >= flushSize)
            writePending();
    }
    return !failed;
}

void TextFileWriter::encode(QStringView text)
{
    const auto encodeRun = [this](QStringView run) {
        const qsizetype used = pending.size();
        pending.resize(used + encoder.requiredSpace(run.size()));
        const char *end = encoder.appendToBuffer(pending.data() + used, run);
        pending.resize(end - pending.constData());
    };
#ifdef Q_OS_WIN
    // What a text-mode file does, done here so that the bytes still go out in large blocks.
    for (;;) {
        const qsizetype lineEnd = text.indexOf(u'\n');
        if (lineEnd < 0)
            break;
        encodeRun(text.first(lineEnd));
        pending.append("\r\n", 2);
        text = text.sliced(lineEnd + 1);
    }
#endif
    encodeRun(text);
}

bool TextFileWriter::writePending()
{
    const char *data = pending.constData();
    qsizetype left = pending.size();
    while (left > 0) {
        // A short write means the rest did not fit; writing the rest makes the system say why.
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            fail(file.errorString());
            return false;
        }
        data += written;
        left -= written;
    }
    pending.resize(0);
    return true;
}

bool TextFileWriter::commit()
{
    Q_ASSERT(failed || file.isOpen());
    if (!failed)
        writePending();
    if (failed) {
        discard();
        return false;
    }
    if (!file.commit()) {
        fail(file.errorString());
        return false;
    }
    return true;
}

void TextFileWriter::discard()
{
    // Removes the temporary file; a file written in place stays as far as it got.
    file.cancelWriting();
    file.commit();
}

void TextFileWriter::fail(const QString &reason)
{
    if (failed)
        return;
    failed = true;
    error = reason;
}

QString TextFileWriter::write(const QString &path, const QString &text)
{
    TextFileWriter writer(path);
    if (writer.open()) {
        writer.append(text);
        writer.commit();
    }
    return writer.errorString();
}
