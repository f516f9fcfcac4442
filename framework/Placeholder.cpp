namespace varok {}
