// The serial-port numbering of the three device forms and the choices they offer: the
// terminal and the scale count the stop bits 1, 2, 1.5, the display 1, 1.5, 2; absent
// values go out as the middleware takes them; a stored device that is no longer offered
// is still offered; the display list is read without trusting its shape.
#include "core/rules/serial_port_rules.h"

#include <QTest>

using namespace serial_port;

class TstSerialPortRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Label "1" is stored as 1 in both orders, but 2 and 3 trade places: a stored 2 means "2" for
    // the terminal and the scale and "1.5" for the display. Using the wrong order would silently
    // set other stop bits.
    void stopBitsAreNumberedByEachFormsOwnOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("stored");
        const int terminal = int(StopBitsOrder::OneTwoOneHalf);
        const int display = int(StopBitsOrder::OneOneHalfTwo);
        QTest::newRow("terminal and scale 1") << terminal << "1" << 1;
        QTest::newRow("terminal and scale 2") << terminal << "2" << 2;
        QTest::newRow("terminal and scale 1.5") << terminal << "1.5" << 3;
        QTest::newRow("display 1") << display << "1" << 1;
        QTest::newRow("display 1.5") << display << "1.5" << 2;
        QTest::newRow("display 2") << display << "2" << 3;
    }
    // Checks both directions on the same row, so saving a label and showing it again must return
    // the same label.
    void stopBitsAreNumberedByEachFormsOwnOrder()
    {
        QFETCH(int, order);
        QFETCH(QString, label);
        QFETCH(int, stored);
        QCOMPARE(stopBitsValue(StopBitsOrder(order), label), std::optional<int>(stored));
        QCOMPARE(stopBitsLabel(StopBitsOrder(order), stored), std::optional<QString>(label));
    }

    // Stop bits are counted from 1, so 0 and 4 lie just outside the three entries. An unknown
    // number or label gives an empty result and not a neighbouring or default choice.
    void valuesOutsideTheListsShowNothing()
    {
        QCOMPARE(stopBitsLabel(StopBitsOrder::OneTwoOneHalf, 0), std::nullopt);
        QCOMPARE(stopBitsLabel(StopBitsOrder::OneOneHalfTwo, 4), std::nullopt);
        QCOMPARE(stopBitsValue(StopBitsOrder::OneTwoOneHalf, QStringLiteral("3")), std::nullopt);
        QCOMPARE(parityName(3), std::optional<QString>(QStringLiteral("Mark")));
        QCOMPARE(parityName(5), std::nullopt);
        QCOMPARE(parityName(-1), std::nullopt);
        // An empty text (what a save posts for an absent value) is no integer.
        QCOMPARE(storedInteger(Json{{"b", ""}}, "b"), std::nullopt);
        QCOMPARE(storedInteger(Json{{"b", 9600}}, "b"), std::optional<int>(9600));
    }

    void offeredChoicesKeepTheStoredValue_data()
    {
        QTest::addColumn<QByteArray>("available");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("no list offers nothing") << QByteArray() << "Ingenico" << QStringList{};
        QTest::newRow("listed") << QByteArray(R"(["A","B"])") << "B" << QStringList{"A", "B"};
        QTest::newRow("no longer listed") << QByteArray(R"(["A","B"])") << "C" << QStringList{"A", "B", "C"};
        // The number 7 is offered as the text "7" and null is skipped. The stored empty text is
        // not among the entries, so it is appended like any other missing value.
        QTest::newRow("repeats dropped, empty appended") << QByteArray(R"(["A","A",7,null])") << ""
                                                         << QStringList{"A", "7", ""};
    }
    void offeredChoicesKeepTheStoredValue()
    {
        QFETCH(QByteArray, available);
        QFETCH(QString, selected);
        // An empty column stands for a list that is absent, which is handed over as a null
        // pointer. That differs from an empty list, and the empty text is never parsed.
        const std::optional<Json> list = available.isEmpty() ? std::nullopt : std::optional(Json::parse(available.toStdString()));
        // QTEST fetches the "offered" column itself, which is why that column has no QFETCH above.
        QTEST(offeredChoices(list ? &*list : nullptr, selected), "offered");
    }

    // Keys without a stored value are still sent: as an empty text, except the flow control, which
    // goes out as 0. The list of available devices only serves the form and must not appear;
    // comparing the whole body would reveal it.
    void absentValuesGoOutAsTheMiddlewareTakesThem()
    {
        const Json body = deviceBody(Json{{"scaleDeviceName", "CAS PD-II"}, {"scaleDeviceRs232StopBits", 3},
                                          {"availableScaleDevices", Json::array({"CAS PD-II"})}},
                                     scaleKeys());
        const Json expected = Json::parse(R"({"scaleDeviceName": "CAS PD-II", "scaleProtocol": "",
            "scaleDeviceRs232BaudRate": "", "scaleDeviceRs232DataBits": "", "scaleDeviceRs232Parity": "",
            "scaleDeviceRs232StopBits": 3, "scaleDeviceRs232HardwareFlowControl": 0})");
        QCOMPARE(body, expected);
        QCOMPARE(deviceBody(Json::object(), terminalKeys()).at("eftPosDeviceRs232BaudRate"), Json(""));
    }

    // The input mixes usable entries with a text among the displays and a number among the
    // protocols. Those are skipped, and a display with no more than a name is kept with empty
    // protocols.
    void displaysAreReadWithoutTrustingTheirShape()
    {
        const Json available = Json::parse(R"([
            {"handler": "H", "name": "A", "connectionType": "Rs232",
             "protocols": [{"name": "P1"}, {"name": "P2", "requiresSettingTextSize": true,
                            "availableCodePages": ["CP852", 855]}, 3]},
            "no object",
            {"name": "Bare"},
            {"handler": "H", "name": "A", "protocols": [{"name": "P2"}]}
        ])");
        const QList<DisplayDevice> devices = displayDevices(&available);
        // Four entries less the text leave three, so positions count the displays that were kept:
        // "Bare" is 1 and the second "A" is 2.
        QCOMPARE(devices.size(), 3);
        QVERIFY(devices.at(0).isRs232());
        QCOMPARE(devices.at(0).protocols.size(), 2);
        QVERIFY(devices.at(0).protocols.at(1).requiresSettingTextSize);
        // Code pages may come as text or number, and both end up as text: 855 becomes "855".
        QCOMPARE(*devices.at(0).protocols.at(1).availableCodePages, (QStringList{"CP852", "855"}));
        QVERIFY(!devices.at(1).isRs232());
        QVERIFY(devices.at(1).protocols.isEmpty());
        // The last display that matches wins, with its own protocol.
        const DisplayChoice choice = storedDisplay(devices, QStringLiteral("H"), QStringLiteral("A"), QStringLiteral("P2"));
        QCOMPARE(choice.device, std::optional<int>(2));
        // Counted within the chosen display's own protocols: P2 is at 0 there, though it is at 1
        // in the first display of the same name.
        QCOMPARE(choice.protocol, std::optional<int>(0));
        // An absent stored handler counts as "": the display without one matches.
        QCOMPARE(storedDisplay(devices, QString(), QStringLiteral("Bare"), QString()).device, std::optional<int>(1));
        // The name "A" alone is not enough: with a different handler there is no match, and
        // nothing is chosen in its place.
        QCOMPARE(storedDisplay(devices, QStringLiteral("X"), QStringLiteral("A"), QString()).device, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstSerialPortRules)
#include "tst_serial_port_rules.moc"
