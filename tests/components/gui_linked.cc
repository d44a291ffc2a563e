/* A component that links Qt's GUI module and needs no display: it makes
 * no QGuiApplication, only a colour's name */

#include <QtGui/QColor>
#include <cstdio>

int main()
{
	std::printf("%s\n", QColor(Qt::red).name().toUtf8().constData());
	return 0;
}
