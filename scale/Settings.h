#pragma once
// The scale settings of a station, filled by the station-parameter code, and the port names.
#include <QString>

namespace wg::scale {

inline constexpr int kDefaultDelayMs = 25;     // WAGAREADTIMEOUT
inline constexpr int kDefaultRepeat = 20;      // WAGAREPEAT
inline constexpr int kDefaultIntervalMs = 500; // WAGAINTERVAL
inline constexpr int kDefaultBaud = 9600;

struct ScaleSettings {
    int protocol = 1; // PROTOK_WAGI, 1..9
    int port = 1;     // COMWAGA: COM1, COM2, ...
    QString device;   // a device path that overrides the port number (diagnostics, tests)
    QString baudText = QStringLiteral("9600"); // COMWAGABD as stored
    int dataBits = 8;                          // BDANE (shown only; the port keeps 8)
    int stopBits = 1;                          // BSTOP (shown only; the port keeps 1)
    QChar parity = QLatin1Char('N');           // BPARITY (shown only; the port keeps none)
    int delayMs = kDefaultDelayMs;             // WAGAREADTIMEOUT (T)
    int repeat = kDefaultRepeat;               // WAGAREPEAT (N)
    int intervalMs = kDefaultIntervalMs;       // WAGAINTERVAL: the shortest cycle without port traffic
    bool softStability = false;                // SPRSTBLN
    bool scaleStability = false;               // SPRSTBLNSNHL
    bool s20 = false;                          // SHNLE_S20
    int nrnd = 3;                              // NRND: decimals of a weight
    int nbRound = 1;                           // NBROUND: 1 round, 2 truncate, other exact
    int stationKind = -1;                      // TypStnwsk (kind 9 shows three decimals)

    // The delay with the fallback for zero or negative values.
    int delay() const { return delayMs > 0 ? delayMs : kDefaultDelayMs; }
    int repeats() const { return repeat > 0 ? repeat : 1; }
    // A cycle that reads no port (the weight file, a test file, an unknown protocol) lasts at
    // least this long; the default for zero or negative values.
    int interval() const { return intervalMs > 0 ? intervalMs : kDefaultIntervalMs; }
    // The baud rate from baudText; 9600 when it is not one of the known rates.
    int baud() const;
    // Device path: `device` when set, else the mapping of "COM" + port.
    QString devicePath() const;
    // Milliseconds that `chars` characters take on the line (10 bit times each), rounded up.
    int lineMs(int chars) const;
};

// "RadWag", "Axis", ... for 1..9; empty for any other number.
QString ProtocolName(int protocol);

// Baud rate of a text among 110 ... 256000 (case ignored); 9600 for any other text.
int MatchBaud(const QString& text);

// Device path of a port name such as "COM1". The mapping comes from setPortMap, else from the
// environment variable WG_SCALE_PORTS ("COM1=/dev/ttyUSB0;COM2=/dev/pts/5"), else from the key of
// that name in [Main] of the configuration file ("COM1=/dev/ttyUSB0"); unmapped names COMn become
// /dev/ttyS(n-1). A name that is already a path is returned unchanged. Call it on the
// user-interface thread (it reads the configuration file of the working state).
QString PortDevice(const QString& portName);
// Replaces the mapping (same syntax as WG_SCALE_PORTS); an empty text restores the environment's.
void setPortMap(const QString& mapping);

// Caption of the reading button: "Odczyt" CR "ciężaru" when on, "Bez odczytu" CR " ciężaru" when off.
QString ReadingCaption(bool on);

// Display text of a weight: three blanks and the weight with `decimals` decimals.
QString DisplayText(double weight, const ScaleSettings& s);

} // namespace wg::scale
