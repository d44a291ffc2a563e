/*
 * Test component: what Qt takes from the system for time and language —
 * the zone's name, a fixed moment in local time, the locale's name and
 * a number in its form
 */

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <cstdio>

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	QDateTime const moment = QDateTime::fromSecsSinceEpoch(1700000000);
	printf("time zone: %s\n", QTimeZone::systemTimeZoneId().constData());
	printf("local time: %s\n", qPrintable(moment.toLocalTime().toString(Qt::ISODate)));
	printf("zone of Berlin: %d\n", QTimeZone("Europe/Berlin").offsetFromUtc(moment));
	printf("locale: %s %s\n", qPrintable(QLocale::system().name()), qPrintable(QLocale::system().toString(1234567.5)));
	return 0;
}
