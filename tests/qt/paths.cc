/*
 * Test component: where Qt takes the application to be — its directory,
 * the qt.conf it read, the first QML import path — and the component's
 * own directory, which a port can use instead
 */

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <cstdio>
#include <dlfcn.h>

/* the directory of the shared object this function is in: the component's */
static QString component_dir()
{
	Dl_info info;
	if (!dladdr((void *)&component_dir, &info) || !info.dli_fname)
		return QString();
	return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
}

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	QQmlEngine engine;
	printf("application dir: %s\n", qPrintable(QCoreApplication::applicationDirPath()));
	printf("plugins: %s\n", qPrintable(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
	printf("first QML import path: %s\n", qPrintable(engine.importPathList().value(0)));
	printf("component dir: %s\n", qPrintable(component_dir()));
	return 0;
}
