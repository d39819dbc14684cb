#pragma once
// The members' birthday messages, sent once after the program starts.

#include "db/DbConnection.h"
#include "session/Session.h"

#include <QDateTime>
#include <QString>



// Members whose birthday is today (solar "mm-dd", or lunar "mm-dd" of
// today's lunar date) and who got no birthday message this year get the
// template through SMS_Send; each attempt is kept in SMS_Record and the
// member's SrSMS_ZT is set to this year only when the gateway accepted the
// message. Returns the number of messages the gateway accepted. Nothing
// happens while the birthday message is switched off.
int SendBirthdayMessages(DbConnection& db, const TSmsSetup& sms, const QDateTime& now, const QString& useName);
