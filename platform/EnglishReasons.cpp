/*
 * Turns error codes into fixed English text for messages about files and JSON. FileReason tries
 * three sources in turn: the errno value it is given, then a check for a folder under the file's
 * name, then Qt's own error code. The first two get their words from SystemReason, the last from a
 * table here. JsonReason stands apart and maps the parser's codes directly.
 */
#include "EnglishReasons.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace {
// Qt's words for what it found wrong without the system saying why.
QString qtReason(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::ReadError:
        return "it cannot be read";
    case QFileDevice::WriteError:
        return "it cannot be written";
    case QFileDevice::ResourceError:
        return "out of resources";
    case QFileDevice::OpenError:
        return "it cannot be opened";
    case QFileDevice::AbortError:
        return "the write was abandoned";
    case QFileDevice::RemoveError:
        return "it cannot be removed";
    case QFileDevice::RenameError:
        return "it cannot be renamed";
    case QFileDevice::PermissionsError:
        return "its permissions cannot be changed";
    case QFileDevice::CopyError:
        return "it cannot be copied";
    // Takes the codes with no words of their own, NoError among them.
    default:
        return "an unknown error";
    }
}
} // namespace

QString SystemReason(int error) {
    // Made on the first call and kept for the life of the process, so later calls only reuse it.
    // It is null if newlocale fails.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Without the C locale, strerror still gives a reason, though in the language of the process's
    // current locale.
    return QString::fromLocal8Bit(english ? strerror_l(error, english) : std::strerror(error));
}

QString FileReason(const QFileDevice &file, int error) {
    // A nonzero errno wins over whatever Qt's code says: ENOENT gives the system's "No such file
    // or directory", not Qt's "it cannot be opened".
    if (error != 0) return SystemReason(error);
    // Qt looks before it calls the system: a folder where the file should be is one it finds.
    if (!file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir())
        return SystemReason(EISDIR);
    // Reached only with errno zero and a name that is empty or no folder.
    return qtReason(file.error());
}

QString JsonReason(QJsonParseError::ParseError error) {
    // With no default here, a compiler that checks switches over enums can point out a code that
    // has no case.
    switch (error) {
    case QJsonParseError::NoError:
        return "no error occurred";
    case QJsonParseError::UnterminatedObject:
        return "unterminated object";
    case QJsonParseError::MissingNameSeparator:
        return "missing name separator";
    case QJsonParseError::UnterminatedArray:
        return "unterminated array";
    case QJsonParseError::MissingValueSeparator:
        return "missing value separator";
    case QJsonParseError::IllegalValue:
        return "illegal value";
    case QJsonParseError::TerminationByNumber:
        return "invalid termination by number";
    case QJsonParseError::IllegalNumber:
        return "illegal number";
    case QJsonParseError::IllegalEscapeSequence:
        return "invalid escape sequence";
    case QJsonParseError::IllegalUTF8String:
        return "invalid UTF8 string";
    case QJsonParseError::UnterminatedString:
        return "unterminated string";
    case QJsonParseError::MissingObject:
        return "object is missing after a comma";
    case QJsonParseError::DeepNesting:
        return "too deeply nested document";
    case QJsonParseError::DocumentTooLarge:
        return "too large document";
    case QJsonParseError::GarbageAtEnd:
        return "garbage at the end of the document";
    }
    // Reached only by a value that matches none of the cases.
    return "an unknown error";
}
