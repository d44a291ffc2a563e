/*
 * A QCoreApplication: an event loop that delivers a queued call, then
 * prints the arguments and the environment it was given and quits.
 */

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	QTimer::singleShot(0, &app, [] {
		for (QString const &arg : QCoreApplication::arguments().mid(1))
			printf("argument %s\n", qPrintable(arg));
		for (QString const &entry : QProcessEnvironment::systemEnvironment().toStringList())
			printf("environment %s\n", qPrintable(entry));
		QCoreApplication::quit();
	});
	return app.exec();
}
