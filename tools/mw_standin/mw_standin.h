#pragma once

#include <QObject>

class MwStandin : public QObject
{
    Q_OBJECT
public:
    explicit MwStandin(QObject *parent = nullptr);
};
