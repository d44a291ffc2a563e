#pragma once

/* Hands a text to the event loop and prints it when the loop delivers it */

#include <QObject>
#include <QString>

class Relay : public QObject
{
	Q_OBJECT

	public:

		Relay()
		{
			connect(this, &Relay::handed_over, this, &Relay::print, Qt::QueuedConnection);
		}

	signals:

		void handed_over(QString const &text);

	public slots:

		void print(QString const &text);
};
