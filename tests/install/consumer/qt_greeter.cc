/* A Qt 6 component of a user's project, built with hidden visibility */

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	QTimer::singleShot(0, &app, [] {
		printf("%s greets %s\n", qPrintable(QCoreApplication::arguments().join(' ')),
		       qPrintable(qEnvironmentVariable("NAME", "nobody")));
		QCoreApplication::quit();
	});
	return app.exec();
}
