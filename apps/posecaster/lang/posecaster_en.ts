<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Posecaster</name>
    <message>
        <source>广播位姿记录，每条 88 字节</source>
        <translation>Broadcasting pose records, 88 bytes each</translation>
    </message>
    <message>
        <source>Quorvia UDP飞行数据模拟发送</source>
        <translation>Quorvia UDP flight data sender</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>PosecasterForm</name>
    <message>
        <source>六自由度</source>
        <translation>Six degrees of freedom</translation>
    </message>
    <message>
        <source>经度</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>度</source>
        <translation>deg</translation>
    </message>
    <message>
        <source>航向</source>
        <translation>Heading</translation>
    </message>
    <message>
        <source>纬度</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>俯仰</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>米</source>
        <translation>m</translation>
    </message>
    <message>
        <source>横滚</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>发送控制</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>客户端IP</source>
        <translation>Client IP</translation>
    </message>
    <message>
        <source>广播发送</source>
        <translation>broadcast</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>发送周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
</context>
</TS>
