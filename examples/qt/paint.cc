/*
 * A QGuiApplication started as a component: it paints a picture on the
 * offscreen platform and writes it as PNG to the path given as argv[1].
 */

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

int main(int argc, char **argv)
{
	QGuiApplication app(argc, argv);

	QStringList const args = QCoreApplication::arguments();
	if (args.size() != 2) {
		fprintf(stderr, "usage: paint OUTPUT.png\n");
		return 2;
	}

	QImage image(160, 90, QImage::Format_ARGB32);
	image.fill(Qt::white);

	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	QLinearGradient sky(0, 0, 0, 90);
	sky.setColorAt(0, QColor(40, 90, 200));
	sky.setColorAt(1, QColor(170, 210, 250));
	painter.fillRect(image.rect(), sky);
	painter.setBrush(QColor(250, 200, 40));
	painter.setPen(Qt::NoPen);
	painter.drawEllipse(QPointF(120, 30), 16, 16);
	painter.setBrush(QColor(40, 140, 60));
	painter.drawRect(0, 70, 160, 20);
	painter.end();

	if (!image.save(args[1], "PNG")) {
		fprintf(stderr, "cannot write '%s'\n", qPrintable(args[1]));
		return 1;
	}
	printf("wrote %dx%d image to %s on the %s platform\n", image.width(), image.height(),
	       qPrintable(args[1]), qPrintable(QGuiApplication::platformName()));
	return 0;
}
