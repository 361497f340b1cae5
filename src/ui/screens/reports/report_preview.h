// A rendered report on the narrow window classes: the PNG, scrolling, under a row of
// action icons (print; save and e-mail with the right to send reports). Printing the
// overview asks whether the overview is to be reset.
#pragma once

#include "ui/screens/reports/report_utils.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class DataService;

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString pngBase64;
        bool isOverview = false;
        QString name;
        Json body;
    };

    // Parts: "reportImage", "reportPrint", "reportSave", "reportEmail".
    ReportPreview(DataService *state, Options options, ReportUtils utils, QWidget *parent = nullptr);

private:
    QCoro::Task<> print();

    Options m_options;
    SharedBody m_body;
    ReportUtils m_utils;
};
