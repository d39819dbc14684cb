#pragma once
// The system's text scrambler for the card key kept in the settings: a
// random start byte, then each byte added to the previous output modulo 255
// and XORed with the key word's letters in turn, written as upper-case hex.
// It keeps the key from being read at a glance; it does not protect it.

#include <QByteArray>
#include <QString>

namespace Scramble {

// The key word used when none is given.
QString defaultKeyWord();

// 2 * (1 + length) hex digits; the same text scrambles differently each time.
QString ScrambleText(const QString& text, const QString& keyWord);
// False when a pair is not hexadecimal (`out` then empty); an empty input
// gives an empty text, a single trailing digit is ignored.
bool UnscrambleText(const QString& hex, const QString& keyWord, QString& out);

}  // namespace Scramble
