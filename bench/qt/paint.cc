/*
 * An offscreen QGuiApplication that paints shapes and text with QPainter
 * and writes the picture as PNG to standard output.
 */

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "picture.h"

int main(int argc, char **argv)
{
	QGuiApplication app(argc, argv);

	QImage image(320, 180, QImage::Format_ARGB32);
	image.fill(QColor(245, 240, 230));
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	for (int i = 0; i < 8; i++) {
		painter.setBrush(QColor::fromHsv(i * 45, 160, 220));
		painter.setPen(QPen(Qt::darkGray, 1.5));
		painter.drawRoundedRect(QRectF(12 + i * 37, 20 + (i % 2) * 24, 30, 60), 6, 6);
	}
	QPainterPath wave;
	wave.moveTo(0, 130);
	for (int x = 0; x <= 320; x += 40)
		wave.quadTo(x + 20, x % 80 ? 110 : 150, x + 40, 130);
	painter.strokePath(wave, QPen(QColor(30, 90, 160), 3));
	painter.setPen(Qt::black);
	painter.setFont(QFont("Sans", 18));
	painter.drawText(image.rect().adjusted(16, 0, 0, -8), Qt::AlignLeft | Qt::AlignBottom,
	                 QStringLiteral("vireon paints"));
	painter.end();
	return write_picture(image);
}
