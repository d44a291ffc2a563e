/*
 * A QCoreApplication started as a component: it shows the arguments and
 * the environment Qt sees, delivered through a queued signal, so the
 * event loop and the meta-object code (moc) take part.
 */

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdio>

#include "relay.h"

void Relay::print(QString const &text)
{
	printf("%s\n", text.toUtf8().constData());
	fflush(stdout);
	QCoreApplication::quit();
}

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);

	QStringList lines;
	QStringList const args = QCoreApplication::arguments();
	for (qsizetype i = 0; i < args.size(); i++)
		lines << QString("argument %1: [%2]").arg(i).arg(args[i]);

	QProcessEnvironment const env = QProcessEnvironment::systemEnvironment();
	lines << QString("environment entries: %1").arg(env.keys().size());
	lines << QString("GREETING: [%1]").arg(env.value("GREETING", "(not set)"));
	lines << QString("application file: %1").arg(QCoreApplication::applicationFilePath());

	Relay relay;
	emit relay.handed_over(lines.join('\n'));
	return app.exec();
}
