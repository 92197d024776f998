/*
 * Turns the stored task numbers into display texts and picture keys, giving the empty text for
 * numbers out of range.
 */
#include "tasks/Task.h"

#include <QStringList>

QString TaskValueLabel(int taskValue) {
    static const QStringList labels = {QStringLiteral("0 紧急重要"), QStringLiteral("1 重要事务"),
                                       QStringLiteral("2 紧急事务"), QStringLiteral("3 普通事务")};
    // The number is the list index, so the order of labels must match the stored grades; value()
    // returns an empty text for -1 or 4.
    return labels.value(taskValue);
}

QString TaskValuePictureKey(int taskValue) {
    if (taskValue < 0 || taskValue > 3)
        return QString();
    return QStringLiteral("img%1").arg(taskValue);
}

QString TaskKindLabel(int taskType) {
    static const QStringList labels = {QStringLiteral("年任务"), QStringLiteral("月任务"),
                                       QStringLiteral("周任务")};
    return labels.value(taskType);
}
