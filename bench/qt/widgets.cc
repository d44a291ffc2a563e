/*
 * A QtWidgets main window, with a menu, a form and a status bar, rendered
 * once on the offscreen platform and written as PNG to standard output.
 */

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include "picture.h"

int main(int argc, char **argv)
{
	QApplication app(argc, argv);

	QMainWindow window;
	window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
	window.menuBar()->addMenu(QStringLiteral("&Help"));
	auto *form = new QWidget;
	auto *layout = new QFormLayout(form);
	layout->addRow(QStringLiteral("Name"), new QLineEdit(QStringLiteral("vireon")));
	auto *count = new QSpinBox;
	count->setValue(42);
	layout->addRow(QStringLiteral("Count"), count);
	layout->addRow(new QPushButton(QStringLiteral("Start")));
	window.setCentralWidget(form);
	window.statusBar()->showMessage(QStringLiteral("ready"));
	window.resize(320, 200);
	window.show();
	return write_picture(window.grab().toImage());
}
