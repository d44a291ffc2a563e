/*
 * A QtQuick scene from QML, drawn by Qt Quick's software renderer on the
 * offscreen platform and written as PNG to standard output.
 */

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "picture.h"

static char const scene[] = R"(
import QtQuick

Rectangle {
	width: 320; height: 180
	gradient: Gradient {
		GradientStop { position: 0; color: "#285ac8" }
		GradientStop { position: 1; color: "#aad2fa" }
	}
	Rectangle { x: 208; y: 28; width: 64; height: 64; radius: 32; color: "#fac828" }
	Repeater {
		model: 5
		Rectangle { x: 16 + index * 36; y: 120; width: 28; height: 28; rotation: index * 15; color: "#288c3c" }
	}
	Text { x: 16; y: 16; text: "vireon draws"; font.pixelSize: 22 }
}
)";

int main(int argc, char **argv)
{
	QGuiApplication app(argc, argv);

	QQmlEngine engine;
	QQmlComponent component(&engine);
	component.setData(scene, QUrl(QStringLiteral("scene.qml")));
	auto *root = qobject_cast<QQuickItem *>(component.create());
	if (!root) {
		fprintf(stderr, "%s\n", qPrintable(component.errorString()));
		return 1;
	}
	QQuickWindow window;
	window.resize(320, 180);
	root->setParentItem(window.contentItem());
	window.show();
	return write_picture(window.grabWindow());
}
