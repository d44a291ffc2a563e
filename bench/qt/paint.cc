/*
 * An offscreen QGuiApplication that paints shapes and text with QPainter
 * and writes the picture as PNG to standard output.
 */

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include "picture.h"

int main(int argc, char **argv)
{
	QGuiApplication app(argc, argv);

	QImage image(320, 180, QImage::Format_ARGB32);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	QLinearGradient sky(0, 0, 0, 180);
	sky.setColorAt(0, QColor(40, 90, 200));
	sky.setColorAt(1, QColor(170, 210, 250));
	painter.fillRect(image.rect(), sky);
	painter.setBrush(QColor(250, 200, 40));
	painter.setPen(Qt::NoPen);
	painter.drawEllipse(QPointF(240, 60), 32, 32);
	painter.setPen(Qt::black);
	painter.setFont(QFont("Sans", 18));
	painter.drawText(image.rect().adjusted(16, 0, 0, -16), Qt::AlignLeft | Qt::AlignBottom,
	                 QStringLiteral("vireon paints"));
	painter.end();
	return write_picture(image);
}
