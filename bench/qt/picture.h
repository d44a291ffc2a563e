#pragma once

/* The bench programs' pictures, written as PNG to standard output, so that
 * every way of starting a program is seen to draw the same bytes */

#include <QFile>
#include <QImage>
#include <cstdio>

inline int write_picture(QImage const &image)
{
	QFile out;
	if (image.isNull() || !out.open(stdout, QIODevice::WriteOnly) || !image.save(&out, "PNG")) {
		fprintf(stderr, "cannot write the picture\n");
		return 1;
	}
	return 0;
}
