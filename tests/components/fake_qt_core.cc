/*
 * A library named as Qt's QtCore that holds QtCore 6's compiled-in
 * installation paths as FAKE_QT_PATHS gives them (or none without it):
 * the prefix buffer, then the relative paths, as QtCore keeps them
 */

struct Qt_configuration
{
	char prefix[12 + 256];
	char paths[256];
};

#ifdef FAKE_QT_PATHS
extern Qt_configuration const qt_configuration;
Qt_configuration const qt_configuration = { "qt_prfxpath=/nowhere/qt", FAKE_QT_PATHS };
#endif

int fake_qt_core_version() { return 6; }
