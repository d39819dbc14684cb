#pragma once
// The program's single entry points to the SMS gateway and the member-card
// readers: SMS_Send, Get_Str and Read_IC.

#include <QString>
#include <functional>

// The result text of a gateway code; empty for a code without a text.
QString smsResultText(int code);

// Sends one text to one number or a list of numbers through smsGateway().
// True when the gateway was called, whatever it answered; `result` then
// holds the gateway's answer (left as given for a code without a text) and,
// when some numbers could not be sent to, ";发送失败的手机号：" and those
// numbers. False when the call was refused before reaching the gateway.
// `code` (optional) receives the gateway's code, or 1 for a refusal.
bool SMS_Send(const QString& numbers, const QString& text, QString& result, int* code = nullptr);

// "" when the gateway accepts the text, otherwise the reason.
QString Get_Str(const QString& text);

// Reads a member card number with the reader configured in Sys_Setup.ini
// [IC] (ICzt enabled, IClx 0 contact 4442 / 1 Mifare One). True with the
// number when a card was read; false when the reader is off, of another
// type, cannot be opened or holds no card (the reader's own message shown).
bool Read_IC(QString& cardNumber);

// The receiving end of the SMS login thread: a function that may be called
// on any thread and hands the text to `deliver` on the thread that made it,
// as a queued call through that thread's event loop. `deliver` runs on the
// making thread only, so it may touch the windows of the interface thread
// (and must check that they still exist).
std::function<void(const QString&)> SmsStatusToThisThread(std::function<void(const QString&)> deliver);
